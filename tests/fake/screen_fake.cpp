// In-memory screen layer for the unit tests (see screen_fake.h).
#include <fake/screen_fake.h>

#include <platform/console.h>
#include <platform/screen.h>

#include "common/screen_buffer.h"

#include <cstddef>

namespace fake {

namespace {

using platform::kBlankCell;

struct Screen {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    std::vector<std::uint16_t> cells;
    // What REFRESH_SCREEN compares against. SHOWN_CELLS can change it, whereas terminal changes
    // only when cells are sent or the screen is opened or closed.
    std::vector<std::uint16_t> shown;
    std::vector<std::uint16_t> terminal;
    std::vector<std::uint16_t> sent;
    std::size_t refreshes = 0;
    std::uint16_t cursor_column = 0;
    std::uint16_t cursor_row = 0;
    std::uint16_t visible_column = 0;
    std::uint16_t visible_row = 0;
};

Screen& screen() {
    static Screen s;
    return s;
}

} // namespace

void close_screen() { screen() = Screen{}; }

std::uint16_t terminal_cell(std::uint16_t index) {
    // An index past the end gives 0, which differs from the blank cell 0x0720.
    return index < screen().terminal.size() ? screen().terminal[index] : 0;
}

const std::vector<std::uint16_t>& sent_cells() { return screen().sent; }

std::size_t refreshes() { return screen().refreshes; }

void visible_cursor(std::uint16_t& column, std::uint16_t& row) {
    column = screen().visible_column;
    row = screen().visible_row;
}

} // namespace fake

namespace platform {

void OPEN_SCREEN() {
    auto& s = fake::screen();
    // Starting from a fresh object also drops the sent list and the refresh count of an earlier
    // screen.
    s = fake::Screen{};
    const ScreenSize size = fit_screen(CONSOLE_COLUMNS(), CONSOLE_ROWS());
    s.columns = size.columns;
    s.rows = size.rows;
    s.cells.assign(std::size_t{size.columns} * size.rows, kBlankCell);
    // All three grids start equal, so a REFRESH_SCREEN(false) before any cell is written sends
    // nothing.
    s.shown = s.cells;
    s.terminal = s.cells;
    // The console counts from 1 and the screen from 0: console column 1, row 1 becomes 0, 0.
    s.cursor_column = s.visible_column = static_cast<std::uint16_t>(CURSOR_COLUMN() - 1);
    s.cursor_row = s.visible_row = static_cast<std::uint16_t>(CURSOR_ROW() - 1);
}

void CLOSE_SCREEN() { fake::screen() = fake::Screen{}; }

void REFRESH_SCREEN(bool send_all) {
    auto& s = fake::screen();
    // Without an open screen the call is not counted either.
    if (s.cells.empty()) return;
    s.sent.clear();
    for (std::size_t i = 0; i < s.cells.size(); ++i) {
        // The test uses shown, not terminal. If cell 5 holds 0x0741 and SHOWN_CELLS(5, 0x0741) was
        // called, the cell is skipped and the terminal keeps its old value.
        if (!send_all && s.cells[i] == s.shown[i]) continue;
        s.terminal[i] = s.cells[i];
        s.sent.push_back(static_cast<std::uint16_t>(i));
    }
    // From here a second REFRESH_SCREEN(false) with no writes between sends nothing; it empties
    // the sent list but still counts as a refresh.
    s.shown = s.cells;
    s.visible_column = s.cursor_column;
    s.visible_row = s.cursor_row;
    ++s.refreshes;
}

std::uint16_t SCREEN_COLUMNS() { return fake::screen().columns; }
std::uint16_t SCREEN_ROWS() { return fake::screen().rows; }

std::uint16_t SCREEN_CELLS(std::uint16_t index) {
    auto& cells = fake::screen().cells;
    return index < cells.size() ? cells[index] : 0;
}

void SCREEN_CELLS(std::uint16_t index, std::uint16_t cell) {
    auto& cells = fake::screen().cells;
    // Writes outside the screen are dropped. A write inside reaches the terminal only at the next
    // refresh.
    if (index < cells.size()) cells[index] = cell;
}

std::uint16_t SHOWN_CELLS(std::uint16_t index) {
    auto& shown = fake::screen().shown;
    return index < shown.size() ? shown[index] : 0;
}

void SHOWN_CELLS(std::uint16_t index, std::uint16_t cell) {
    auto& shown = fake::screen().shown;
    if (index < shown.size()) shown[index] = cell;
}

void SCREEN_CURSOR(std::uint16_t& column, std::uint16_t& row) {
    column = fake::screen().cursor_column;
    row = fake::screen().cursor_row;
}

void SET_SCREEN_CURSOR(std::uint16_t column, std::uint16_t row) {
    auto& s = fake::screen();
    // The visible cursor moves at once, without a refresh, and the position is not checked against
    // the screen size.
    s.cursor_column = s.visible_column = column;
    s.cursor_row = s.visible_row = row;
}

} // namespace platform
