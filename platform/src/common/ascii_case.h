// The letter case of the ASCII letters a to z and A to Z, for the platform's own sources
// (the library above has its own copy: the platform does not include it). Every other
// byte has no case and stays as it is.
#ifndef PLATFORM_COMMON_ASCII_CASE_H
#define PLATFORM_COMMON_ASCII_CASE_H

#include <cstddef>
#include <string_view>

namespace platform::ascii {

constexpr char to_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Texts compared without regard to the case of a to z, as Windows compares names.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(a[i]) != to_upper(b[i])) return false;
    return true;
}

} // namespace platform::ascii

#endif
