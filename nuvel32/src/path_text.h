// What the path routines share: the separator, the network prefix, and the small text
// steps they take on paths (positions counted from 1, as the routines do).
#ifndef NUVEL32_SRC_PATH_TEXT_H
#define NUVEL32_SRC_PATH_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nuvel32/short_string.h>

namespace nuvel32::path_text {

inline constexpr char kSeparator = '\\';
inline constexpr std::string_view kNetworkPrefix = "\\\\";
inline constexpr std::string_view kParent = "..";
inline constexpr std::string_view kTripleDot = "...";

inline bool ends_with(const ShortString& text, char c) { return !text.empty() && text[text.size() - 1] == c; }

inline bool starts_with(const ShortString& text, std::string_view prefix) { return text.view().starts_with(prefix); }

// 1-based position of the first occurrence of pattern in text from 1-based from, 0 when
// there is none.
inline std::size_t find(const ShortString& text, std::string_view pattern, std::size_t from = 1) {
    std::size_t at = text.view().find(pattern, from - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

// The text from 1-based pos to its end.
inline ShortString rest_from(const ShortString& text, std::size_t pos) {
    return pos > text.size() ? ShortString() : ShortString(text.view().substr(pos == 0 ? 0 : pos - 1));
}

inline ShortString first_chars(const ShortString& text, std::size_t n) { return ShortString(text.view().substr(0, n)); }

inline ShortString slashes_to_backslashes(ShortString text) {
    for (char& c : text)
        if (c == '/') c = kSeparator;
    return text;
}

inline bool has_wildcard(const ShortString& text) { return find(text, "*") != 0 || find(text, "?") != 0; }

// The directory, name and extension parts of a path (see PATHOF and NAMEOF).
struct PathParts {
    ShortString directory;
    ShortString name;
    ShortString extension;
};

PathParts split_path(ShortString path);

} // namespace nuvel32::path_text

#endif
