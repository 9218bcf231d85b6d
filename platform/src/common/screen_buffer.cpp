// The accessors of the screen buffer, the same on every system: indexes past the buffer
// read as 0 and are not written.
#include "common/screen_buffer.h"

#include "common/io_status.h"

#include <platform/console.h>
#include <platform/screen.h>

#include <algorithm>
#include <cstddef>

namespace platform {

ScreenBuffer g_screen;

std::uint16_t SCREEN_COLUMNS() { return g_screen.columns; }
std::uint16_t SCREEN_ROWS() { return g_screen.rows; }

std::uint16_t SCREEN_CELLS(std::uint16_t index) { return index < g_screen.cells.size() ? g_screen.cells[index] : 0; }

void SCREEN_CELLS(std::uint16_t index, std::uint16_t cell) {
    if (index < g_screen.cells.size()) g_screen.cells[index] = cell;
}

std::uint16_t SHOWN_CELLS(std::uint16_t index) { return index < g_screen.shown.size() ? g_screen.shown[index] : 0; }

void SHOWN_CELLS(std::uint16_t index, std::uint16_t cell) {
    if (index < g_screen.shown.size()) g_screen.shown[index] = cell;
}

void SCREEN_CURSOR(std::uint16_t& column, std::uint16_t& row) {
    column = g_screen.cursor_column;
    row = g_screen.cursor_row;
}

std::uint32_t picture_rows() {
    for (std::uint32_t row = g_screen.rows; row > 0; --row) {
        const std::size_t start = std::size_t{row - 1} * g_screen.columns;
        const auto first = g_screen.shown.begin() + static_cast<std::ptrdiff_t>(start);
        if (std::any_of(first, first + g_screen.columns, [](std::uint16_t cell) { return cell != kBlankCell; }))
            return row;
    }
    return 0;
}

void leave_cursor_below_picture(std::uint32_t top_row) {
    const std::uint32_t rows = picture_rows();
    if (rows == 0) {
        PLACE_CURSOR(1, top_row);
        return;
    }
    PLACE_CURSOR(1, top_row + rows - 1);
    // A line end is a console write statement, which an I/O status left set by the printer
    // would turn into the failure report: closing the screen never ends the program.
    if (io_status() == 0) CONSOLE_LINE_END();
}

} // namespace platform
