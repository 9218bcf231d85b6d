// The screen layer over the controlling terminal: the screen buffer, the shown copy and the
// screen cursor, drawn on the same terminal (and through the same glyph table) as the
// console. Refreshes are encoded by screen_writer and sent with one write each.
#include "console_state.h"
#include "terminal.h"

#include "common/screen_buffer.h"

#include "vt/screen_writer.h"
#include "vt/sequences.h"

#include <platform/console.h>
#include <platform/screen.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

namespace {

std::string g_output;
// The window size of the last refresh. After a change the terminal's picture can no longer
// be trusted (windows reflow or clear on resize), so the next refresh sends every cell.
std::uint32_t g_window_columns = 0;
std::uint32_t g_window_rows = 0;

ScreenGeometry geometry() { return {g_screen.columns, g_screen.rows, CONSOLE_COLUMNS(), CONSOLE_ROWS()}; }

// Sends the bytes of one refresh; the console learns that the cursor moved. Without a
// terminal nothing is sent: the screen lives off-screen.
void send(const std::string& bytes) {
    if (bytes.empty() || !terminal::is_open()) return;
    terminal::write_all(bytes);
    console_forget_terminal_cursor();
}

// Keeps ready what the terminal gets if the process ends with the screen open (return from
// main, exit, an uncaught exception, a terminating signal): the default pen and the cursor at
// column 1 of the row below the picture, as CLOSE_SCREEN leaves them. The line end is a CR LF
// on the picture's last row, so that the window scrolls when that row is its last.
void keep_exit_bytes() {
    const std::uint32_t rows = std::min(picture_rows(), g_window_rows);
    std::string bytes(vt::kDefaultRendition);
    encode_cursor_place(0, rows == 0 ? 0 : rows - 1, bytes);
    if (rows != 0) bytes += "\r\n";
    terminal::set_exit_bytes(bytes);
}

// Draws the cells of the screen that differ from `shown` and copies them into it.
void draw(const std::vector<std::uint16_t>& shown, bool send_all, std::string_view prefix = {}) {
    ScreenGeometry window = geometry();
    if (window.window_columns != g_window_columns || window.window_rows != g_window_rows) send_all = true;
    g_window_columns = window.window_columns;
    g_window_rows = window.window_rows;
    g_output.assign(prefix);
    encode_refresh(window, g_screen.cells.data(), shown.data(), send_all, g_screen.cursor_column, g_screen.cursor_row,
                   g_output);
    send(g_output);
    g_screen.shown = g_screen.cells;
    if (terminal::is_open()) keep_exit_bytes();
}

} // namespace

void OPEN_SCREEN() {
    if (ensure_console()) terminal::enter_raw(); // again after a CLOSE_SCREEN
    const ScreenSize size = fit_screen(CONSOLE_COLUMNS(), CONSOLE_ROWS());
    g_screen.columns = size.columns;
    g_screen.rows = size.rows;
    g_screen.cells.assign(std::size_t{size.columns} * size.rows, kBlankCell);
    g_screen.shown = g_screen.cells;
    g_screen.cursor_column = static_cast<std::uint16_t>(CURSOR_COLUMN() - 1);
    g_screen.cursor_row = static_cast<std::uint16_t>(CURSOR_ROW() - 1);
    // The terminal's pen is put to the default first, then every cell is drawn blank.
    draw(g_screen.shown, true, vt::kDefaultRendition);
}

void REFRESH_SCREEN(bool send_all) {
    if (g_screen.cells.empty()) return;
    draw(g_screen.shown, send_all);
}

// The picture stays on the terminal, with the cursor on the line below it; the line end is
// written while the terminal is still raw, where the layer writes CR LF itself.
void CLOSE_SCREEN() {
    if (g_screen.cells.empty()) return;
    terminal::set_exit_bytes({});
    send(std::string(vt::kDefaultRendition));
    leave_cursor_below_picture(1); // the screen starts at the window's top row
    g_screen = ScreenBuffer{};
    g_window_columns = 0;
    g_window_rows = 0;
    terminal::leave_raw();
}

void SET_SCREEN_CURSOR(std::uint16_t column, std::uint16_t row) {
    g_screen.cursor_column = column;
    g_screen.cursor_row = row;
    ensure_console();
    g_output.clear();
    encode_cursor_place(std::min<std::uint32_t>(column, CONSOLE_COLUMNS() - 1),
                        std::min<std::uint32_t>(row, CONSOLE_ROWS() - 1), g_output);
    send(g_output);
}

} // namespace platform
