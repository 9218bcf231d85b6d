// Console output and the console cursor over a Win32 console screen buffer: the console
// model (common/console_model.h) decides where each character goes; its cells go into the
// buffer with WriteConsoleOutputA (so every byte shows as its code page glyph and none is
// interpreted), a run of neighbouring cells per call; the layer keeps its own cursor and
// sets the console's once per write statement.
#include "console_state.h"

#include "common/console.h"
#include "common/console_model.h"
#include "common/failure_report.h"
#include "common/io_status.h"

#include <platform/console.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr char kBlank = ' ';

enum class BindResult { not_tried, ok, no_console, no_buffer_info };

struct Console {
    BindResult bound = BindResult::not_tried;
    HANDLE output = INVALID_HANDLE_VALUE;
    ConsoleGrid grid;   // the screen buffer's size and the console cursor
    WORD attribute = 0; // every cell is written with the start-up attribute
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
    ConsoleGrid& grid = g_console.grid;
    if (g_console.output == INVALID_HANDLE_VALUE) {
        g_console.bound = BindResult::no_console;
    } else if (!GetConsoleScreenBufferInfo(g_console.output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
        g_console.bound = BindResult::no_buffer_info;
    } else {
        g_console.bound = BindResult::ok;
        grid.columns = static_cast<std::uint32_t>(info.dwSize.X);
        grid.rows = static_cast<std::uint32_t>(info.dwSize.Y);
        grid.column = static_cast<std::uint32_t>(info.dwCursorPosition.X) + 1;
        grid.row = static_cast<std::uint32_t>(info.dwCursorPosition.Y) + 1;
        g_console.attribute = info.wAttributes;
        return g_console.bound;
    }
    // No console: it lives in the model alone; calls on the invalid handle show nothing.
    g_console.output = INVALID_HANDLE_VALUE;
    grid.columns = kHeadlessColumns;
    grid.rows = kHeadlessRows;
    return g_console.bound;
}

COORD position(std::uint32_t column, std::uint32_t row) {
    return {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

// Shows the model's decisions as cells: neighbouring cells of a row collect into a run that
// goes to the console with one call, handed over before anything lands elsewhere.
class CellRenderer {
public:
    void put(std::uint32_t column, std::uint32_t row, unsigned char byte) {
        if (!run_.empty() && (row != run_row_ || column != run_column_ + run_.size())) hand_over();
        if (run_.empty()) {
            run_column_ = column;
            run_row_ = row;
        }
        CHAR_INFO cell{};
        cell.Char.AsciiChar = static_cast<char>(byte);
        cell.Attributes = g_console.attribute;
        run_.push_back(cell);
    }

    // The whole buffer moves up one row; the bottom row becomes blank in the start-up attribute.
    void scroll() {
        hand_over();
        const ConsoleGrid& grid = g_console.grid;
        const SMALL_RECT moved{0, 1, static_cast<SHORT>(grid.columns - 1), static_cast<SHORT>(grid.rows - 1)};
        CHAR_INFO fill{};
        fill.Char.AsciiChar = kBlank;
        fill.Attributes = g_console.attribute;
        ScrollConsoleScreenBufferA(g_console.output, &moved, nullptr, COORD{0, 0}, &fill);
    }

    // Hands the run collected so far to the console with one call.
    void hand_over() {
        if (run_.empty()) return;
        const auto length = static_cast<SHORT>(run_.size());
        const COORD start = position(run_column_, run_row_);
        SMALL_RECT area{start.X, start.Y, static_cast<SHORT>(start.X + length - 1), start.Y};
        WriteConsoleOutputA(g_console.output, run_.data(), COORD{length, 1}, COORD{0, 0}, &area);
        run_.clear();
    }

private:
    std::vector<CHAR_INFO> run_;
    std::uint32_t run_column_ = 1;
    std::uint32_t run_row_ = 1;
};

CellRenderer g_cells;

void set_console_cursor() {
    SetConsoleCursorPosition(g_console.output, position(g_console.grid.column, g_console.grid.row));
}

} // namespace

// One write statement: the characters placed by the console rules, then the cursor set once.
// A status that is still set afterwards ends the process with the failure report.
void write_statement(std::string_view first, std::string_view second) {
    ensure_console();
    if (io_status() == 0) {
        place_characters(g_console.grid, first, g_cells);
        place_characters(g_console.grid, second, g_cells);
        g_cells.hand_over();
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
    return g_console.grid.column;
}

std::uint32_t CURSOR_ROW() {
    ensure_console();
    return g_console.grid.row;
}

void PLACE_CURSOR(std::uint32_t column, std::uint32_t row) {
    ensure_console();
    if (model_place(g_console.grid, column, row)) set_console_cursor();
}

std::uint32_t CONSOLE_COLUMNS() {
    ensure_console();
    return g_console.grid.columns;
}

std::uint32_t CONSOLE_ROWS() {
    ensure_console();
    return g_console.grid.rows;
}

} // namespace platform
