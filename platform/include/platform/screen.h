// The screen layer: an off-screen grid of character cells with a copy of what the
// terminal last showed, and a screen cursor of its own.
//
// A cell is 16 bits: the low byte is the character, the high byte the text attribute
// (bits 0-3 text colour, 4-6 background colour, 7 blink). Cells are stored row after row,
// top row first; the cell index of (column, row) is row * columns + column. Columns and
// rows are counted from 0 here, unlike the console cursor of console.h.
//
// The host program sets the screen up with OPEN_SCREEN and shows the changes with
// REFRESH_SCREEN; library code only reads and writes cells and moves the screen cursor.
#ifndef PLATFORM_SCREEN_H
#define PLATFORM_SCREEN_H

#include <cstdint>

namespace platform {

// Takes the screen's size and cursor from the console: its window size in character
// cells (the width capped at 132 columns) and the console cursor. Creates both arrays with
// every cell the space on attribute 7 and clears that area of the console to match.
// Calling it again sets the screen up afresh. Without a terminal the screen is 80 by 25
// cells off-screen, and refreshes send nothing.
void OPEN_SCREEN();

// Sends every cell whose value differs from the shown copy (every cell when send_all is
// true) to the console, then copies the screen buffer into the shown copy and leaves the
// visible cursor at the screen cursor. Does nothing before OPEN_SCREEN.
void REFRESH_SCREEN(bool send_all = false);

// Puts back what OPEN_SCREEN changed: the terminal's modes, its autowrap and its pen as
// they were found. The picture stays, and the console cursor is left at column 1 of the
// line below it: below the lowest shown row that holds a cell other than the blank (the
// console scrolls by a line when that is its last row). The screen is dropped (its size reads 0) until the next OPEN_SCREEN. Does nothing when no
// screen is open.
void CLOSE_SCREEN();

// The screen's width and height in cells; 0 before OPEN_SCREEN.
std::uint16_t SCREEN_COLUMNS();
std::uint16_t SCREEN_ROWS();

// One cell of the screen buffer by cell index. Reading an index past the last cell gives
// 0 and writing one does nothing.
std::uint16_t SCREEN_CELLS(std::uint16_t index);
void SCREEN_CELLS(std::uint16_t index, std::uint16_t cell);

// One cell of the shown copy (what the console last received) by cell index, with the
// same guard as SCREEN_CELLS.
std::uint16_t SHOWN_CELLS(std::uint16_t index);
void SHOWN_CELLS(std::uint16_t index, std::uint16_t cell);

// The byte of the console's code page (850) whose glyph is code_point: a code point below
// 128 is its own byte. False when no byte shows it.
bool CODE_PAGE_BYTE(char32_t code_point, unsigned char& byte);

// The screen cursor, 0-based.
void SCREEN_CURSOR(std::uint16_t& column, std::uint16_t& row);
// Records (column, row) as the screen cursor and moves the visible cursor there at once.
// The console's own cursor (CURSOR_COLUMN, CURSOR_ROW) does not change.
void SET_SCREEN_CURSOR(std::uint16_t column, std::uint16_t row);

} // namespace platform

#endif
