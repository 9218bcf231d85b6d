// Scan codes of the keys that type ASCII bytes, on the PC keyboard's US layout.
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

struct PunctuationKey {
    char plain;
    char shifted;
    std::uint8_t scan_code;
};

// The punctuation keys, with what Shift makes of them; the digit row's shifted signs too.
constexpr std::array<PunctuationKey, 21> kPunctuationKeys = {{
    {'-', '_', 12},  {'=', '+', 13}, {'[', '{', 26}, {']', '}', 27}, {';', ':', 39}, {'\'', '"', 40}, {'`', '~', 41},
    {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52}, {'/', '?', 53}, {'1', '!', 2},  {'2', '@', 3},   {'3', '#', 4},
    {'4', '$', 5},   {'5', '%', 6},  {'6', '^', 7},  {'7', '&', 8},  {'8', '*', 9},  {'9', '(', 10},  {'0', ')', 11},
}};

// Control bytes that Ctrl makes with a key other than a letter.
constexpr char kCtrlBackslash = 28;
constexpr char kCtrlRightBracket = 29;
constexpr char kCtrlCaret = 30;
constexpr char kCtrlUnderscore = 31;

std::uint8_t control_scan_code(char c) {
    switch (c) {
    case '\0':
        return scan::kCtrl2;
    case '\b':
    case '\x7f':
        return scan::kBackspace;
    case '\t':
        return scan::kTab;
    case '\r':
    case '\n':
        return scan::kEnter;
    case '\x1b':
        return scan::kEsc;
    case kCtrlBackslash:
        return scan_code_of('\\');
    case kCtrlRightBracket:
        return scan_code_of(']');
    case kCtrlCaret:
        return scan_code_of('6');
    case kCtrlUnderscore:
        return scan_code_of('-');
    default:
        return kLetterScanCodes[static_cast<std::size_t>(c - 1)]; // Ctrl+A (1) to Ctrl+Z (26)
    }
}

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
    if (c == ' ') {
        return scan::kSpace;
    }
    if ((c >= '\0' && c < ' ') || c == '\x7f') {
        return control_scan_code(c);
    }
    for (const PunctuationKey& key : kPunctuationKeys) {
        if (c == key.plain || c == key.shifted) {
            return key.scan_code;
        }
    }
    return 0;
}

} // namespace platform
