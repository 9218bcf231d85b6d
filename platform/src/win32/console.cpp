// Console output and the console cursor over a Win32 console screen buffer: characters go
// into cells with WriteConsoleOutputA (so every byte shows as its code page glyph and none
// is interpreted), a run of neighbouring cells per call; the layer keeps its own cursor and
// sets the console's once per write statement.
#include "console_state.h"

#include "common/console.h"
#include "common/failure_report.h"
#include "common/io_status.h"

#include <platform/console.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kBell = 7;
constexpr char kBlank = ' ';

enum class BindResult { not_tried, ok, no_console, no_buffer_info };

struct Console {
    BindResult bound = BindResult::not_tried;
    HANDLE output = INVALID_HANDLE_VALUE;
    std::uint32_t columns = 0; // the screen buffer's size
    std::uint32_t rows = 0;
    std::uint32_t column = 1; // the console cursor, 1-based
    std::uint32_t row = 1;
    WORD attribute = 0; // every cell is written with the start-up attribute
    // Cells placed since the last hand-over: a run from run_column on the cursor's row.
    std::vector<CHAR_INFO> run;
    std::uint32_t run_column = 1;
};

Console g_console;

[[noreturn]] void fail_without_console(std::string_view message) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    std::exit(kNoConsoleExitCode);
}

// Standard output when it is a console; otherwise (redirected) the console screen itself.
HANDLE open_screen_buffer() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (is_console_handle(output)) return output;
    return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

BindResult bind_console() {
    if (g_console.bound != BindResult::not_tried) return g_console.bound;
    g_console.output = open_screen_buffer();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (g_console.output == INVALID_HANDLE_VALUE) {
        g_console.bound = BindResult::no_console;
    } else if (!GetConsoleScreenBufferInfo(g_console.output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
        g_console.bound = BindResult::no_buffer_info;
    } else {
        g_console.bound = BindResult::ok;
        g_console.columns = static_cast<std::uint32_t>(info.dwSize.X);
        g_console.rows = static_cast<std::uint32_t>(info.dwSize.Y);
        g_console.column = static_cast<std::uint32_t>(info.dwCursorPosition.X) + 1;
        g_console.row = static_cast<std::uint32_t>(info.dwCursorPosition.Y) + 1;
        g_console.attribute = info.wAttributes;
        return g_console.bound;
    }
    // No console: it lives in the model alone; calls on the invalid handle show nothing.
    g_console.output = INVALID_HANDLE_VALUE;
    g_console.columns = kHeadlessColumns;
    g_console.rows = kHeadlessRows;
    return g_console.bound;
}

COORD position(std::uint32_t column, std::uint32_t row) {
    return {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

// Hands the run of cells placed on the cursor's row to the console with one call.
void hand_over_run() {
    if (g_console.run.empty()) return;
    const auto length = static_cast<SHORT>(g_console.run.size());
    const COORD start = position(g_console.run_column, g_console.row);
    SMALL_RECT area{start.X, start.Y, static_cast<SHORT>(start.X + length - 1), start.Y};
    WriteConsoleOutputA(g_console.output, g_console.run.data(), COORD{length, 1}, COORD{0, 0}, &area);
    g_console.run.clear();
}

// The whole buffer moves up one row; the bottom row becomes blank in the start-up attribute.
void scroll_up() {
    const SMALL_RECT moved{0, 1, static_cast<SHORT>(g_console.columns - 1), static_cast<SHORT>(g_console.rows - 1)};
    CHAR_INFO fill{};
    fill.Char.AsciiChar = kBlank;
    fill.Attributes = g_console.attribute;
    ScrollConsoleScreenBufferA(g_console.output, &moved, nullptr, COORD{0, 0}, &fill);
}

void next_row() {
    hand_over_run();
    ++g_console.row;
    if (g_console.row > g_console.rows) {
        scroll_up();
        g_console.row = g_console.rows;
    }
}

void put_cell(char c) {
    if (g_console.run.empty()) g_console.run_column = g_console.column;
    CHAR_INFO cell{};
    cell.Char.AsciiChar = c;
    cell.Attributes = g_console.attribute;
    g_console.run.push_back(cell);
    ++g_console.column;
    if (g_console.column > g_console.columns) {
        hand_over_run();
        g_console.column = 1;
        next_row();
    }
}

void place_characters(std::string_view bytes) {
    for (char c : bytes) {
        switch (c) {
        case kCarriageReturn:
            hand_over_run();
            g_console.column = 1;
            break;
        case kLineFeed:
            next_row();
            break;
        case kBackspace:
            hand_over_run();
            if (g_console.column > 1) --g_console.column;
            break;
        case kBell:
            break;
        default:
            put_cell(c);
            break;
        }
    }
}

void set_console_cursor() { SetConsoleCursorPosition(g_console.output, position(g_console.column, g_console.row)); }

} // namespace

// One write statement: the characters placed by the console rules, then the cursor set once.
// A status that is still set afterwards ends the process with the failure report.
void write_statement(std::string_view first, std::string_view second) {
    ensure_console();
    if (io_status() == 0) {
        place_characters(first);
        place_characters(second);
        hand_over_run();
        set_console_cursor();
    }
    if (io_status() != 0) fail_with_report(io_status());
}

bool is_console_handle(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool ensure_console() { return bind_console() == BindResult::ok; }

void require_console() {
    switch (bind_console()) {
    case BindResult::no_console:
        fail_without_console(kNoConsole);
    case BindResult::no_buffer_info:
        fail_without_console(kNoBufferInfo);
    default:
        break;
    }
}

bool console_available() { return bind_console() == BindResult::ok; }

HANDLE console_output() { return g_console.output; }

std::uint32_t CURSOR_COLUMN() {
    ensure_console();
    return g_console.column;
}

std::uint32_t CURSOR_ROW() {
    ensure_console();
    return g_console.row;
}

void PLACE_CURSOR(std::uint32_t column, std::uint32_t row) {
    ensure_console();
    if (column == 0 || column > g_console.columns || row == 0 || row > g_console.rows) return;
    g_console.column = column;
    g_console.row = row;
    set_console_cursor();
}

std::uint32_t CONSOLE_COLUMNS() {
    ensure_console();
    return g_console.columns;
}

std::uint32_t CONSOLE_ROWS() {
    ensure_console();
    return g_console.rows;
}

} // namespace platform
