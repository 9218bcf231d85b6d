// Pieces shared by the Win32 file-system and environment sources.
#ifndef PLATFORM_WIN32_FS_COMMON_H
#define PLATFORM_WIN32_FS_COMMON_H

#include <cstddef>
#include <string_view>

namespace platform::fs_common {

inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compared as Windows compares them: the letters a to z without regard to case.
inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

} // namespace platform::fs_common

#endif
