// Pieces shared by the Win32 file-system and environment sources.
#ifndef PLATFORM_WIN32_FS_COMMON_H
#define PLATFORM_WIN32_FS_COMMON_H

#include <cstddef>
#include <string_view>

#include "common/ascii_case.h"

namespace platform::fs_common {

using ascii::to_upper;

// Names compared as Windows compares them: the letters a to z without regard to case.
inline bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

} // namespace platform::fs_common

#endif
