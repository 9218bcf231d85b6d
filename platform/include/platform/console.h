// Console, keyboard, printer channel and process life of the platform layer.
//
// These are plain functions; each platform (posix, win32, and the in-memory one the tests
// link in its place) implements all of them. The seam between implementations is the
// linker.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Console output --------------------------------------------------------------------
// The console is bound on first use (or by START_UP). Without a terminal the console is
// kept off-screen at 80 columns by 25 rows: writes move its cursor and show nothing, size
// queries answer that size, and the process goes on. Each call below is one write
// statement: the characters are placed by the console rules (13 to column 1, 10 down a row,
// 8 back a column, 7 nothing, every other byte shown as its glyph and the column moved on,
// wrapping and scrolling at the buffer's edges), then the real cursor is set once and the
// output reaches the screen. While the I/O status is not 0 a write does nothing; a status
// still set after a write statement ends the process with the failure report (exit 217).

void CONSOLE_WRITE(std::string_view text);
void CONSOLE_WRITE(char c);
void CONSOLE_WRITE(std::int32_t number);     // decimal, "-" before negatives, no padding
void CONSOLE_LINE_END();                     // CR LF: column 1 of the next row
void CONSOLE_WRITELN(std::string_view text); // text, then the line end, as one statement

// The console cursor, 1-based, over the whole console buffer (not limited to 255).
std::uint32_t CURSOR_COLUMN();
std::uint32_t CURSOR_ROW();
// Moves the cursor; a column or row of 0 or beyond the buffer's size is ignored.
void PLACE_CURSOR(std::uint32_t column, std::uint32_t row);
// The console buffer's size in columns and rows.
std::uint32_t CONSOLE_COLUMNS();
std::uint32_t CONSOLE_ROWS();

// ---- Keys ------------------------------------------------------------------------------
// An extended key reads as 0 followed by its PC scan code (F1 59 ... F10 68, F11 133,
// F12 134, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82,
// Del 83; Alt+key: the key's scan code). Enter, the keypad's included, reads 13; Esc 27.

// True when a key code is ready to be read; never waits. Without a terminal it is false. Also
// true between the two reads of an extended key, and at once after a lone Esc, whose
// meaning (Esc, Alt with the next key, or a key's sequence) NEXT_KEY settles. A check does not bind the console: before
// the console is bound it reads the terminal with line editing and echo off for the moment
// of the check only, writes nothing, and leaves the modes as found.
bool KEY_WAITING();
// Waits (without using the processor) for the next key and returns its code. A lone Esc is
// told from the start of a key's escape sequence by a short silence (50 ms, or the
// milliseconds in the ESCDELAY environment variable); Esc and any other key in one burst is
// Alt with that key. The wait takes raw mode; a terminal that was not raw when the read
// began (no screen open, no START_UP) has its own modes back when it returns. Without a
// terminal it reads Esc (27) at once: there is no keyboard to wait for.
char NEXT_KEY();

// ---- The command line ------------------------------------------------------------------

// The command's arguments: the words of its command line after the program's own name. On
// Windows they are cut from the process's command line (GetCommandLineA) by the rules of
// common/command_line.h, each cut to 255 characters, and argc and argv are not read;
// elsewhere they are the words the system passed, argv[1] to argv[argc - 1], as they stand.
std::vector<std::string> COMMAND_ARGUMENTS(int argc, const char* const argv[]);

// ---- Printer channel LST and the I/O status --------------------------------------------

// Writes c and CR LF to the printer channel. Never fails itself: a refused line leaves the
// I/O status at 101. Does nothing while the I/O status is not 0.
void PRINTER_LINE(char c);
// Returns the shared I/O status and resets it to 0.
std::uint16_t TAKE_IO_STATUS();
// Hands every line over and closes the printer channel, waiting within the stall bound
// until the printer has confirmed them all (a network printer's acknowledgements, a print
// queue's job). A printer that does not confirm ends the process at once with the failure
// report (exit 217), so nothing after this call can say the lines arrived when they did not.
void PRINTER_FINISH();

// ---- Process ---------------------------------------------------------------------------

// Binds the console and opens the printer channel. No console: a line on standard error
// and exit code 1 (the only routine that ends the process for want of a console). A printer channel that cannot be opened: the failure report on standard
// output and exit code 217. Returns only when both are ready.
void START_UP();
// Clears the I/O status, closes the printer channel (handing over buffered bytes), puts
// the terminal back as it was found, and ends the process with code (217 instead when the
// close fails).
[[noreturn]] void END_PROCESS(std::uint8_t code);

} // namespace platform

#endif
