// The accessors of the screen buffer, the same on every system: indexes past the buffer
// read as 0 and are not written.
#include "common/screen_buffer.h"

#include <platform/screen.h>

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

} // namespace platform
