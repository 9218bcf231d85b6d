// paths family of the library.
#ifndef NUVEL32_PATHS_H
#define NUVEL32_PATHS_H

#include <cstdint>

#include <nuvel32/short_string.h>

namespace nuvel32 {
} // namespace nuvel32

#endif
