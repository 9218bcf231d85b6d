// PC scan codes: the second code of an extended key, whatever the OS reports the key as.
#ifndef PLATFORM_COMMON_SCAN_CODES_H
#define PLATFORM_COMMON_SCAN_CODES_H

#include <cstdint>

namespace platform::scan {

constexpr std::uint8_t kEsc = 1;
constexpr std::uint8_t kCtrl2 = 3; // Ctrl+2 (Ctrl+Space, Ctrl+@: a zero byte)
constexpr std::uint8_t kBackspace = 14;
constexpr std::uint8_t kTab = 15;
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kSpace = 57;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF2 = 60;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kF4 = 62;
constexpr std::uint8_t kF5 = 63;
constexpr std::uint8_t kF6 = 64;
constexpr std::uint8_t kF7 = 65;
constexpr std::uint8_t kF8 = 66;
constexpr std::uint8_t kF9 = 67;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;

} // namespace platform::scan

namespace platform {

// PC scan code (US layout) of the key that types the ASCII byte c, shifted or not: letters,
// digits, punctuation, Space, Enter (CR and LF), Tab, Backspace (BS and DEL), Esc, and the
// control bytes by the key typed with Ctrl (Ctrl+A the A key, a zero byte Ctrl+2). 0 for
// bytes of 128 and above, which no key of that layout types.
std::uint8_t scan_code_of(char c);

} // namespace platform

#endif
