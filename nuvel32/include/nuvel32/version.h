// The library's version. The build checks these numbers against the project's version, so
// they always name the release the headers belong to.
#ifndef NUVEL32_VERSION_H
#define NUVEL32_VERSION_H

#define NUVEL32_VERSION_MAJOR 3
#define NUVEL32_VERSION_MINOR 0
#define NUVEL32_VERSION_PATCH 0

// The three in one number for comparisons in #if: major * 10000 + minor * 100 + patch.
#define NUVEL32_VERSION (NUVEL32_VERSION_MAJOR * 10000 + NUVEL32_VERSION_MINOR * 100 + NUVEL32_VERSION_PATCH)

#endif
