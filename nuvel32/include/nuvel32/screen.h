// screen family of the library.
#ifndef NUVEL32_SCREEN_H
#define NUVEL32_SCREEN_H

#include <cstdint>

#include <nuvel32/short_string.h>

namespace nuvel32 {
} // namespace nuvel32

#endif
