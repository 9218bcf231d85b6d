// The screen buffer that every screen layer keeps: the cells, the copy of them last shown
// and the screen cursor, within the bounds every screen keeps. The accessors of
// platform/screen.h over it live in screen_buffer.cpp; each system's screen_layer.cpp sets it
// up (OPEN_SCREEN), shows it (REFRESH_SCREEN, SET_SCREEN_CURSOR) and drops it (CLOSE_SCREEN).
#ifndef PLATFORM_COMMON_SCREEN_BUFFER_H
#define PLATFORM_COMMON_SCREEN_BUFFER_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

// At most 132 columns, and cell indexes below 32760, so that every index and every index
// arithmetic of the screen routines fits 16 bits.
constexpr std::uint32_t kMaxScreenColumns = 132;
constexpr std::uint32_t kMaxScreenCells = 32760;
constexpr std::uint16_t kBlankCell = 0x0720; // the space on attribute 7

struct ScreenSize {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
};

// The screen over a console window of window_columns x window_rows cells: the window's width
// capped at kMaxScreenColumns, and as many of its rows as keep every cell index below
// kMaxScreenCells. Every screen layer (and the tests' in-memory one) sizes its screen so.
constexpr ScreenSize fit_screen(std::uint32_t window_columns, std::uint32_t window_rows) {
    const std::uint32_t columns = (std::min)(window_columns, kMaxScreenColumns);
    const std::uint32_t rows = (std::min)(window_rows, kMaxScreenCells / (std::max<std::uint32_t>)(columns, 1));
    return {static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows)};
}

struct ScreenBuffer {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    std::vector<std::uint16_t> cells;
    std::vector<std::uint16_t> shown;
    std::uint16_t cursor_column = 0;
    std::uint16_t cursor_row = 0;
};

// The one screen of the process; empty (no cells) until OPEN_SCREEN and after CLOSE_SCREEN.
extern ScreenBuffer g_screen;

// The number of rows from the top down to the lowest shown row that holds a cell other
// than the blank; 0 when every shown cell is blank.
std::uint32_t picture_rows();

// Puts the console cursor at column 1 of the row below the picture: the shown rows down to
// the lowest one holding a cell other than the blank, the screen's top row being the
// console's row top_row (1-based). The console scrolls by a line when the picture ends on
// its last row; with nothing shown the cursor goes to the screen's top row. What the program
// writes after closing the screen then follows the picture instead of overwriting it.
// Called before the screen is dropped.
void leave_cursor_below_picture(std::uint32_t top_row);

} // namespace platform

#endif
