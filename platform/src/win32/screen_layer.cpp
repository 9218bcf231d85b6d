// The screen layer over the console window: the screen buffer, the shown copy and the
// screen cursor. The screen covers the console's visible window from its top-left corner; a
// refresh hands each run of changed cells of a row to the console with one
// WriteConsoleOutputA call (each call is a round trip to the console, so short stretches of
// unchanged cells between changes go along instead of splitting the run). A process that
// ends with the screen open (return from main, exit, an uncaught exception, Ctrl+C) leaves
// the console cursor below the picture, as CLOSE_SCREEN does.
#include "console_state.h"

#include "common/screen_buffer.h"

#include <platform/console.h>
#include <platform/screen.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

namespace platform {

namespace {

// Unchanged cells between two changes on a row that are sent again rather than ending the run.
constexpr std::uint32_t kLongestResentGap = 8;

COORD g_origin{0, 0}; // the console cell of the screen's top-left corner
std::vector<CHAR_INFO> g_run;

// Sends the cells [first, first + count) of one row.
void send_run(std::uint32_t row, std::uint32_t first, std::uint32_t count) {
    g_run.resize(count);
    const std::uint16_t* cells = g_screen.cells.data() + row * g_screen.columns + first;
    for (std::uint32_t i = 0; i < count; ++i) {
        g_run[i].Char.AsciiChar = static_cast<char>(cells[i] & 0xFF);
        g_run[i].Attributes = static_cast<WORD>(cells[i] >> 8);
    }
    const auto left = static_cast<SHORT>(g_origin.X + first);
    const auto top = static_cast<SHORT>(g_origin.Y + row);
    SMALL_RECT area{left, top, static_cast<SHORT>(left + count - 1), top};
    WriteConsoleOutputA(console_output(), g_run.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area);
}

bool differs(std::uint32_t index, bool send_all) { return send_all || g_screen.cells[index] != g_screen.shown[index]; }

// Sends the changed cells of one row, in runs.
void send_row(std::uint32_t row, bool send_all) {
    const std::uint32_t base = row * g_screen.columns;
    std::uint32_t column = 0;
    while (column < g_screen.columns) {
        if (!differs(base + column, send_all)) {
            ++column;
            continue;
        }
        const std::uint32_t first = column;
        std::uint32_t last = column; // the last changed cell of the run
        for (++column; column < g_screen.columns && column - last <= kLongestResentGap; ++column) {
            if (differs(base + column, send_all)) last = column;
        }
        send_run(row, first, last - first + 1);
        column = last + 1;
    }
}

// Puts the console's visible cursor on the screen cursor.
void show_cursor() {
    const COORD at{static_cast<SHORT>(g_origin.X + g_screen.cursor_column),
                   static_cast<SHORT>(g_origin.Y + g_screen.cursor_row)};
    SetConsoleCursorPosition(console_output(), at);
}

// Where the cursor goes if the process ends with the screen open: column 1 of the console row
// `row` (0-based), followed by a line end when that row holds the picture's last row (so that
// the console scrolls when it is its last). Row -1: no screen open. Kept after each refresh,
// for the console's control handler, which runs on a thread of its own.
struct WayOutPlace {
    SHORT row = -1;
    bool line_end = false;
};

std::atomic<WayOutPlace> g_way_out{};
std::terminate_handler g_previous_terminate = nullptr;

void keep_way_out_place() {
    const std::uint32_t rows = picture_rows();
    if (rows == 0) {
        g_way_out = WayOutPlace{g_origin.Y, false};
    } else {
        g_way_out = WayOutPlace{static_cast<SHORT>(g_origin.Y + rows - 1), true};
    }
}

// At exit the screen closes as the program would close it, so that the console also knows
// where the cursor went (an exit hook of the program may still write).
void close_at_exit() { CLOSE_SCREEN(); }

BOOL WINAPI leave_on_console_event(DWORD) {
    leave_screen_for_the_end();
    return FALSE; // the next handler (the printer channel's, or the system's) ends the process
}

[[noreturn]] void leave_on_terminate() {
    leave_screen_for_the_end();
    if (g_previous_terminate != nullptr) g_previous_terminate();
    std::abort();
}

// Once, at the first OPEN_SCREEN: the hooks of every way out.
void install_way_out_hooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(close_at_exit);
    g_previous_terminate = std::set_terminate(leave_on_terminate);
    SetConsoleCtrlHandler(leave_on_console_event, TRUE);
}

} // namespace

void leave_screen_for_the_end() {
    const WayOutPlace place = g_way_out.exchange(WayOutPlace{});
    if (place.row < 0) return;
    HANDLE output = console_output();
    SetConsoleCursorPosition(output, COORD{0, place.row});
    DWORD written = 0;
    if (place.line_end) WriteConsoleA(output, "\r\n", 2, &written, nullptr);
}

void OPEN_SCREEN() {
    install_way_out_hooks();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!ensure_console() || !GetConsoleScreenBufferInfo(console_output(), &info)) {
        info.srWindow = SMALL_RECT{0, 0, static_cast<SHORT>(CONSOLE_COLUMNS() - 1),
                                   static_cast<SHORT>(CONSOLE_ROWS() - 1)}; // off-screen only
    }
    const std::uint32_t window_columns = (std::max)(info.srWindow.Right - info.srWindow.Left + 1, 1);
    const std::uint32_t window_rows = (std::max)(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
    const ScreenSize size = fit_screen(window_columns, window_rows);
    const std::uint32_t columns = size.columns;
    const std::uint32_t rows = size.rows;
    g_screen.columns = size.columns;
    g_screen.rows = size.rows;
    g_origin = COORD{info.srWindow.Left, info.srWindow.Top};
    g_screen.cells.assign(columns * rows, kBlankCell);
    g_screen.shown = g_screen.cells;
    // The console cursor, as seen from the window's corner and kept on the screen.
    const std::uint32_t column = CURSOR_COLUMN() - 1;
    const std::uint32_t row = CURSOR_ROW() - 1;
    g_screen.cursor_column =
        static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{column} - g_origin.X, 0, columns - 1));
    g_screen.cursor_row =
        static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{row} - g_origin.Y, 0, rows - 1));
    REFRESH_SCREEN(true);
}

void REFRESH_SCREEN(bool send_all) {
    if (g_screen.cells.empty()) return;
    for (std::uint32_t row = 0; row < g_screen.rows; ++row) send_row(row, send_all);
    g_screen.shown = g_screen.cells;
    show_cursor();
    keep_way_out_place();
}

// The picture stays in the console, with the cursor on the line below it.
void CLOSE_SCREEN() {
    if (g_screen.cells.empty()) return;
    g_way_out = WayOutPlace{};
    leave_cursor_below_picture(static_cast<std::uint32_t>(g_origin.Y) + 1);
    g_screen = ScreenBuffer{};
    g_origin = COORD{0, 0};
}

void SET_SCREEN_CURSOR(std::uint16_t column, std::uint16_t row) {
    g_screen.cursor_column = column;
    g_screen.cursor_row = row;
    ensure_console();
    show_cursor();
}

} // namespace platform
