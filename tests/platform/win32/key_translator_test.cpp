// The key-event translator over sequences of console key events, as NEXT_KEY would read
// them: an extended key as 0 and its second code.
#include "win32/key_translator.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Virtual-key codes and scan codes of the keys the cases press.
constexpr std::uint16_t kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;
constexpr std::uint16_t kVkCapital = 0x14, kVkEscape = 0x1B, kVkHome = 0x24, kVkUp = 0x26;
// With Num Lock off the keypad sends these cursor codes instead of the digit codes: Insert stands
// for 0, End for 1, PgDn for 3. With Num Lock on, digit d is kVkNumpad0 + d.
constexpr std::uint16_t kVkPgDn = 0x22, kVkEnd = 0x23, kVkInsert = 0x2D, kVkNumpad0 = 0x60;
constexpr std::uint16_t kVkDivide = 0x6F, kVkF1 = 0x70, kVkF11 = 0x7A, kVkF12 = 0x7B;
constexpr std::uint16_t kVkNumLock = 0x90, kVkLeftShift = 0xA0;

// The braces fill KeyEvent by position, so the order here must match its fields: down, virtual
// key, scan code, character, control-key state. The character is unsigned, so a byte above 127
// does not turn negative.
KeyEvent press(std::uint16_t vk, std::uint16_t scan, unsigned char character, std::uint32_t state = 0) {
    return {true, vk, scan, character, state};
}
KeyEvent release(std::uint16_t vk, std::uint16_t scan, unsigned char character, std::uint32_t state = 0) {
    return {false, vk, scan, character, state};
}
// Derives the virtual key from the character: 'x' becomes 'X' (0x58), while 'A' and '@' pass
// unchanged. The state is not derived, so an upper-case letter needs its Shift flag from the
// caller.
KeyEvent letter(char c, std::uint16_t scan, std::uint32_t state = 0) {
    const auto upper = static_cast<std::uint16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return press(upper, scan, static_cast<unsigned char>(c), state);
}
// The digit must be 0 to 9 to stay within the keypad's digit codes. The character is 0, so a
// translator can find the digit only from the key, not from a typed character.
KeyEvent numpad(int digit, std::uint32_t state) {
    return press(static_cast<std::uint16_t>(kVkNumpad0 + digit), static_cast<std::uint16_t>(0x52 - digit), 0, state);
}
KeyEvent alt_down() { return press(kVkMenu, 56, 0, kLeftAltPressed); }
// The state is 0 because Alt is no longer held at its own release: the end of a keypad number has
// to be recognised by the key code, not by the Alt flag.
KeyEvent alt_up() { return release(kVkMenu, 56, 0); }

// One state lives through the whole sequence, so digits can add up between Alt's press and
// release. It is new on each call, so a number left unfinished by one case cannot reach the next.
std::vector<int> translate(const std::vector<KeyEvent>& events) {
    KeyTranslatorState state;
    std::vector<int> codes;
    for (const KeyEvent& event : events) {
        const TranslatedKey key = translate_key_event(state, event);
        // An extended key passes both tests and adds two values, 0 and then its code, so F1 gives
        // 0, 59. A plain character adds one, and a dropped event adds nothing.
        if (key.kind == TranslatedKey::Kind::extended_key) codes.push_back(0);
        if (key.kind != TranslatedKey::Kind::none) codes.push_back(key.code);
    }
    return codes;
}

struct EventCase {
    const char* name;
    std::vector<KeyEvent> events;
    // The flat result of the whole sequence, not one entry per event: {0, 59, 0, 72} is two
    // extended keys, and an empty list means that every event was dropped.
    std::vector<int> codes;
};

TEST(KeyTranslator, EventsGiveTheConsoleKeyCodes) {
    // Keypad numbers are decimal and keep their low byte: 6 then 5 gives 65, Insert, End, PgDn
    // gives 013 = 13, and 321 gives 321 - 256 = 65. F11 and F12 are the exceptions among extended
    // keys here, reading as 133 and 134 instead of their scan codes 87 and 88.
    const std::vector<EventCase> cases = {
        {"letters as the keyboard types them", {letter('a', 30), letter('A', 30, kShiftPressed)}, {'a', 'A'}},
        {"releases give nothing", {release('A', 30, 'a'), release(kVkReturn, 28, 13)}, {}},
        {"modifiers alone give nothing",
         {press(kVkShift, 42, 0, kShiftPressed), press(kVkLeftShift, 42, 0, kShiftPressed),
          press(kVkControl, 29, 0, kLeftCtrlPressed), alt_down(), press(kVkCapital, 58, 0),
          press(kVkNumLock, 69, 0, kEnhancedKey), press(0x91, 70, 0)},
         {}},
        {"Enter", {press(kVkReturn, 28, 13)}, {13}},
        {"keypad Enter is not extended", {press(kVkReturn, 28, 13, kEnhancedKey)}, {13}},
        {"Esc", {press(kVkEscape, 1, 27)}, {27}},
        // Wine delivers Esc with no character; it still reads as Esc.
        {"Esc without its character", {press(kVkEscape, 1, 0)}, {27}},
        // Wine reports keys from terminal sequences it does not know (Home and End from tmux)
        // with no key, no scan code and no character.
        {"a press naming no key is dropped", {press(0, 0, 0), release(0, 0, 0), letter('b', 48)}, {'b'}},
        // Ctrl+Enter, and under Wine the keypad Enter of terminals that send it as a line feed.
        {"Ctrl+Enter", {press(kVkReturn, 28, 10, kLeftCtrlPressed)}, {10}},
        {"Ctrl with a letter", {press('C', 46, 3, kLeftCtrlPressed)}, {3}},
        {"F1 and the cursor block", {press(kVkF1, 59, 0), press(kVkUp, 72, 0, kEnhancedKey)}, {0, 59, 0, 72}},
        {"F11 and F12", {press(kVkF11, 87, 0), press(kVkF12, 88, 0)}, {0, 133, 0, 134}},
        {"Shift+F1 keeps the key's scan code", {press(kVkF1, 59, 0, kShiftPressed)}, {0, 59}},
        {"enhanced keys with a character are extended", {press(kVkDivide, 53, '/', kEnhancedKey)}, {0, 53}},
        {"left Alt with a letter is extended", {alt_down(), letter('x', 45, kLeftAltPressed), alt_up()}, {0, 45}},
        // Alt with any key is an extended key: Enter, Space, Tab, Backspace, Esc, punctuation.
        {"left Alt with every kind of key is extended",
         {alt_down(), press(kVkReturn, 28, 13, kLeftAltPressed), press(' ', 57, ' ', kLeftAltPressed),
          press(0x09, 15, 9, kLeftAltPressed), press(0x08, 14, 8, kLeftAltPressed),
          press(kVkEscape, 1, 27, kLeftAltPressed), press(kVkEscape, 1, 0, kLeftAltPressed),
          press(0xBC, 51, ',', kLeftAltPressed), alt_up()},
         {0, 28, 0, 57, 0, 15, 0, 14, 0, 1, 0, 1, 0, 51}},
        {"right Alt (AltGr) with a letter gives the character",
         {letter('@', 16, kRightAltPressed | kLeftCtrlPressed)},
         {'@'}},
        {"Ctrl+2 gives no character: extended", {press('2', 3, 0, kLeftCtrlPressed)}, {0, 3}},
        {"Alt with keypad digits: the number on release",
         {alt_down(), numpad(6, kLeftAltPressed), numpad(5, kLeftAltPressed), alt_up()},
         {65}},
        {"Alt with keypad digits, Num Lock off",
         {alt_down(), press(kVkInsert, 82, 0, kLeftAltPressed), press(kVkEnd, 79, 0, kLeftAltPressed),
          press(kVkPgDn, 81, 0, kLeftAltPressed), alt_up()},
         {13}},
        {"Alt with digits over 255 keeps the low byte",
         {alt_down(), numpad(3, kLeftAltPressed), numpad(2, kLeftAltPressed), numpad(1, kLeftAltPressed), alt_up()},
         {65}},
        {"Alt with the number 0 gives nothing", {alt_down(), numpad(0, kLeftAltPressed), alt_up()}, {}},
        {"Alt alone gives nothing", {alt_down(), alt_up()}, {}},
        {"the number is forgotten after its release",
         {alt_down(), numpad(7, kLeftAltPressed), alt_up(), alt_down(), alt_up()},
         {7}},
        {"another key ends the number",
         {alt_down(), numpad(6, kLeftAltPressed), letter('x', 45, kLeftAltPressed), alt_up()},
         {0, 45}},
        {"the cursor block with Alt is not a digit",
         {alt_down(), press(kVkHome, 71, 0, kLeftAltPressed | kEnhancedKey), alt_up()},
         {0, 71}},
        {"keypad digits without Alt are characters", {press(kVkNumpad0 + 4, 75, '4', kNumLockOn)}, {'4'}},
    };
    for (const EventCase& c : cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name
        // tells which row failed.
        EXPECT_EQ(translate(c.events), c.codes) << c.name;
    }
}

} // namespace
} // namespace platform
