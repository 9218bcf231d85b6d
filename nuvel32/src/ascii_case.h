// The letter case of the ASCII letters a to z and A to Z: every other byte, accented
// letters included, has no case and stays as it is.
#ifndef NUVEL32_SRC_ASCII_CASE_H
#define NUVEL32_SRC_ASCII_CASE_H

namespace nuvel32::ascii {

constexpr char kCaseDistance = 'a' - 'A';

constexpr bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char c) noexcept { return is_upper(c) || is_lower(c); }
constexpr char to_upper(char c) noexcept { return is_lower(c) ? static_cast<char>(c - kCaseDistance) : c; }
constexpr char to_lower(char c) noexcept { return is_upper(c) ? static_cast<char>(c + kCaseDistance) : c; }

} // namespace nuvel32::ascii

#endif
