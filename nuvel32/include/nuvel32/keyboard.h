// Keyboard and timing routines: the time of day in hundredths of a second, a busy wait on
// that clock, checking for and reading key presses, discarding waiting ones, and
// keyboard-state routines that look at no device and give 0.
//
// Some system headers define function-like macros with the names of routines here (CTRL
// comes from <termios.h> by way of <sys/ttydefaults.h>, and from readline). Those routines
// are declared with their names in parentheses, which a function-like macro does not
// touch, so this header compiles after such headers. To call one while the macro is
// defined, put the name in parentheses as well: (CTRL)() or (nuvel32::CTRL)().
#ifndef NUVEL32_KEYBOARD_H
#define NUVEL32_KEYBOARD_H

#include <nuvel32/export.h>

#include <nuvel32/byte.h>

#include <cstdint>

namespace nuvel32 {

// Hundredths of a second since the last local midnight, 0 to 8639999.
[[nodiscard]] NUVEL32_API std::int32_t TIME100() noexcept;

// Busy-waits (polling TIME100 without pause) until a reading lies more than waiting_time
// hundredths past the first one. The distance is taken modulo one day, so a wait runs
// across midnight for as long as asked; a wait of 0 ends at the next change of the clock,
// a negative one after one reading. Setting the clock during a wait moves its end: forward
// by more than what is left, or back past the start, ends it at once. Waits of more than
// half a day are waited in half-day pieces, so that they end as well.
NUVEL32_API void DELAY2(std::int32_t waiting_time) noexcept;

// ---- Keys ------------------------------------------------------------------------------
// Keys come from the terminal the program runs in (the controlling terminal on Linux, the
// console on Windows), whatever standard input is. A plain key reads as its character code
// (Enter 13, Esc 27, Backspace 8); an extended key (F1-F12, cursor keys, Home, End, PgUp,
// PgDn, Ins, Del, Alt with a letter or digit) reads as 0 followed by its PC scan code with a
// second NEXT_KEY: F1 59 ... F10 68, F11 133, F12 134, Home 71, Up 72, PgUp 73, Left 75,
// Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83. Without a terminal no key is ever
// waiting and NEXT_KEY reads Esc at once, so a "press Esc to stop" loop ends.
//
//   while (!KEY_WAITING()) { draw(); REFRESH_SCREEN(); }
//   char key = NEXT_KEY();
//   if (key == 0) key = NEXT_KEY(); // the scan code of an extended key

// True when a key is ready to be read; never waits. Also true between the two reads of an
// extended key. Checking does not take the terminal over: its modes are left as found.
[[nodiscard]] NUVEL32_API bool KEY_WAITING();

// Waits for the next key, without using the processor, and returns its code. A lone Esc is
// told from the start of a key's escape sequence by 50 ms of silence (the ESCDELAY
// environment variable, in milliseconds, sets another time).
[[nodiscard]] NUVEL32_API char NEXT_KEY();

// Discards every key press that is already waiting (both codes of an extended key);
// never waits for a key.
NUVEL32_API void TAST_VUOTA();

// Keyboard settings and state: nothing to look at here, so they do nothing or give 0.
NUVEL32_API void KEYSPEED(std::uint8_t rate, std::uint8_t delay) noexcept;
NUVEL32_API void CLICK(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) noexcept;
NUVEL32_API void RILASCIO(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) noexcept;
[[nodiscard]] NUVEL32_API Byte TASTI_SPECIALI() noexcept;
[[nodiscard]] NUVEL32_API bool SHIFT() noexcept;
[[nodiscard]] NUVEL32_API bool ALT() noexcept;
[[nodiscard]] NUVEL32_API bool(CTRL)() noexcept;

} // namespace nuvel32

#endif
