// Turns console key-event records into the console's key codes.
//
// A pure step with no console behind it, so that it builds and is tested on every system:
// the key reader copies the fields of each KEY_EVENT_RECORD it reads into a KeyEvent and
// learns whether the event gives a key. The constants below carry the values Windows gives
// them (virtual-key codes and control-key-state bits).
#ifndef PLATFORM_WIN32_KEY_TRANSLATOR_H
#define PLATFORM_WIN32_KEY_TRANSLATOR_H

#include <cstdint>

namespace platform {

// dwControlKeyState bits.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kNumLockOn = 0x0020;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

// The fields of a key-event record that the translation reads.
struct KeyEvent {
    bool key_down = true;
    std::uint16_t virtual_key = 0;   // wVirtualKeyCode
    std::uint16_t scan_code = 0;     // wVirtualScanCode
    unsigned char character = 0;     // uChar.AsciiChar
    std::uint32_t control_state = 0; // dwControlKeyState
};

// What one event gives: nothing, a plain key code, or an extended key (read as 0, then
// `code`).
struct TranslatedKey {
    enum class Kind : std::uint8_t { none, key, extended_key };
    Kind kind = Kind::none;
    std::uint8_t code = 0;
};

// What the translation remembers between events: the number typed so far with Alt held on
// the numeric keypad.
struct KeyTranslatorState {
    bool building = false;
    std::uint32_t alt_number = 0;
};

// Translates one key event. Releases, and presses of Shift, Ctrl, Alt, Caps Lock, Num Lock
// and Scroll Lock alone, give nothing; so do keypad digits typed with Alt held, which build
// a number delivered as a plain code when Alt is released (its low byte, when not 0), and
// presses that name no key and carry no character.
TranslatedKey translate_key_event(KeyTranslatorState& state, const KeyEvent& event);

} // namespace platform

#endif
