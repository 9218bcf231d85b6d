// Key-event translation: modifier keys, extended keys, the keypad's Enter and Alt with
// keypad digits.
#include "key_translator.h"

#include <array>

namespace platform {

namespace {

constexpr std::uint16_t kVkClear = 0x0C;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkMenu = 0x12; // Alt
constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkNumpad0 = 0x60;
constexpr std::uint16_t kVkNumpad9 = 0x69;
constexpr std::uint16_t kVkF11 = 0x7A;
constexpr std::uint16_t kVkF12 = 0x7B;
constexpr std::uint8_t kF11Code = 133;
constexpr std::uint8_t kF12Code = 134;
constexpr std::uint8_t kEscCode = 27;
constexpr std::uint8_t kEscScanCode = 1;
constexpr std::uint32_t kAnyAlt = kLeftAltPressed | kRightAltPressed;
constexpr std::uint32_t kCodeRange = 256;

// Keys that only change what other keys do: pressed alone they give no key.
constexpr std::array<std::uint16_t, 12> kModifierKeys = {{
    0x10, // Shift
    0x11, // Ctrl
    0x12, // Alt
    0x14, // Caps Lock
    0x90, // Num Lock
    0x91, // Scroll Lock
    0xA0, // left Shift
    0xA1, // right Shift
    0xA2, // left Ctrl
    0xA3, // right Ctrl
    0xA4, // left Alt
    0xA5, // right Alt
}};

struct KeypadDigit {
    std::uint16_t virtual_key;
    std::uint8_t digit;
};

// The keypad with Num Lock off reports its digit keys as cursor keys; they are told from the
// cursor block by the missing enhanced-key bit.
constexpr std::array<KeypadDigit, 10> kKeypadCursorDigits = {{
    {0x2D, 0}, // Ins
    {0x23, 1}, // End
    {0x28, 2}, // Down
    {0x22, 3}, // PgDn
    {0x25, 4}, // Left
    {kVkClear, 5},
    {0x27, 6}, // Right
    {0x24, 7}, // Home
    {0x26, 8}, // Up
    {0x21, 9}, // PgUp
}};

bool is_modifier(std::uint16_t virtual_key) {
    for (std::uint16_t key : kModifierKeys) {
        if (key == virtual_key) return true;
    }
    return false;
}

// The digit of a numeric keypad key, or -1 for any other key.
int keypad_digit(const KeyEvent& event) {
    if (event.virtual_key >= kVkNumpad0 && event.virtual_key <= kVkNumpad9) {
        return event.virtual_key - kVkNumpad0;
    }
    if ((event.control_state & kEnhancedKey) != 0) return -1;
    for (const KeypadDigit& row : kKeypadCursorDigits) {
        if (row.virtual_key == event.virtual_key) return row.digit;
    }
    return -1;
}

TranslatedKey plain(std::uint8_t code) { return {TranslatedKey::Kind::key, code}; }

TranslatedKey extended(const KeyEvent& event) {
    if (event.virtual_key == kVkF11) return {TranslatedKey::Kind::extended_key, kF11Code};
    if (event.virtual_key == kVkF12) return {TranslatedKey::Kind::extended_key, kF12Code};
    return {TranslatedKey::Kind::extended_key, static_cast<std::uint8_t>(event.scan_code)};
}

// Alt released: the number typed on the keypad meanwhile, when there is one.
TranslatedKey finish_alt_number(KeyTranslatorState& state) {
    const std::uint32_t code = state.alt_number % kCodeRange;
    const bool deliver = state.building && code != 0;
    state = {};
    return deliver ? plain(static_cast<std::uint8_t>(code)) : TranslatedKey{};
}

TranslatedKey translate_press(KeyTranslatorState& state, const KeyEvent& event) {
    if ((event.control_state & kAnyAlt) != 0) {
        const int digit = keypad_digit(event);
        if (digit >= 0) {
            state.building = true;
            state.alt_number = (state.alt_number * 10 + static_cast<std::uint32_t>(digit)) % kCodeRange;
            return {};
        }
    }
    state = {}; // any other key ends a number typed with Alt
    if (event.character == 0) {
        // Esc comes with no character from some consoles; it is still Esc, and with the left
        // Alt key Alt+Esc, an extended key, as with any other key.
        if (event.virtual_key == kVkEscape) {
            return (event.control_state & kLeftAltPressed) != 0
                       ? TranslatedKey{TranslatedKey::Kind::extended_key, kEscScanCode}
                       : plain(kEscCode);
        }
        return extended(event);
    }
    const bool keypad_enter = event.virtual_key == kVkReturn;
    if ((event.control_state & kLeftAltPressed) != 0 || ((event.control_state & kEnhancedKey) != 0 && !keypad_enter)) {
        return extended(event);
    }
    return plain(event.character);
}

} // namespace

TranslatedKey translate_key_event(KeyTranslatorState& state, const KeyEvent& event) {
    if (!event.key_down) {
        return event.virtual_key == kVkMenu ? finish_alt_number(state) : TranslatedKey{};
    }
    if (is_modifier(event.virtual_key)) return {};
    // A press that names no key and carries no character cannot be read as any key (Wine
    // reports keys from terminal sequences it does not know this way).
    if (event.virtual_key == 0 && event.scan_code == 0 && event.character == 0) return {};
    return translate_press(state, event);
}

} // namespace platform
