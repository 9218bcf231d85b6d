// Scan codes of the letter and digit keys.
#include "scan_codes.h"

#include <array>
#include <cstddef>

namespace platform {

namespace {

// PC scan codes of the letter keys, a to z.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // a b c d e f g h i j k l m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // n o p q r s t u v w x y z
};
constexpr std::uint8_t kScanCodeOf1 = 2; // 1 to 9 follow in order, then 0
constexpr std::uint8_t kScanCodeOf0 = 11;

} // namespace

std::uint8_t scan_code_of(char c) {
    if (c >= 'a' && c <= 'z') {
        return kLetterScanCodes[static_cast<std::size_t>(c - 'a')];
    }
    if (c >= 'A' && c <= 'Z') {
        return kLetterScanCodes[static_cast<std::size_t>(c - 'A')];
    }
    if (c >= '1' && c <= '9') {
        return static_cast<std::uint8_t>(c - '1' + kScanCodeOf1);
    }
    if (c == '0') {
        return kScanCodeOf0;
    }
    return 0;
}

} // namespace platform
