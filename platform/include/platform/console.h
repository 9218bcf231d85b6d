// The console of the platform layer: text output and the console cursor.
//
// These are plain functions; each platform (posix, win32, and the in-memory one the tests
// link in its place) implements all of them. The seam between implementations is the
// linker. Bodies: src/common/console.cpp (the write operations) over each system's
// console.cpp (the write statement, the cursor and the size).
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <cstdint>
#include <string_view>

namespace platform {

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

} // namespace platform

#endif
