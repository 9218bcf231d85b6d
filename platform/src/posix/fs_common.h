// Pieces shared by the POSIX file-system sources: how a native entry reads as attributes,
// and which native names can be written in the drive form at all.
#ifndef PLATFORM_POSIX_FS_COMMON_H
#define PLATFORM_POSIX_FS_COMMON_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <sys/stat.h>

#include "common/ascii_case.h"

namespace platform::fs_common {

using ascii::to_upper;

inline bool is_separator(char c) { return c == '\\' || c == '/'; }

constexpr std::size_t kLongestName = 255;

// True for a native name that the drive form can hold: at most 255 characters and no
// backslash. A backslash inside a name would read back as separators, so that a directory
// named "..\..\etc" would lead out of the tree that holds it; such names are never shown.
inline bool fits_drive_form(std::string_view name) {
    return name.size() <= kLongestName && name.find('\\') == std::string_view::npos;
}

// True for a name that lists as hidden: it begins with a dot and is not "." or "..".
inline bool is_hidden_name(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

// The attribute bits of an entry whose own status (a link's target for a link) is st.
inline std::uint32_t attributes_of(const struct stat& st, std::string_view name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= 0x10;
    else if (S_ISREG(st.st_mode)) attributes |= 0x20;
    else attributes |= 0x04;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= 0x01;
    if (is_hidden_name(name)) attributes |= 0x02;
    return attributes;
}

} // namespace platform::fs_common

#endif
