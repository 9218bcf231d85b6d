// Console output and the console cursor over the controlling terminal.
#include "console_state.h"
#include "cursor_query.h"
#include "fd_write.h"
#include "terminal.h"

#include "common/console.h"
#include "common/failure_report.h"
#include "common/io_status.h"
#include "vt/console_model.h"

#include <platform/console.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

bool g_bound = false;
bool g_headless = false; // no terminal: the console is kept in the model alone
ConsoleModel g_model;
std::string g_output; // the terminal bytes of the current write statement

[[noreturn]] void fail_without_console(std::string_view message) {
    write_fully(STDERR_FILENO, message);
    std::exit(kNoConsoleExitCode);
}

void follow_window_size() {
    if (terminal::take_resize()) {
        model_resize(g_model, terminal::columns(), terminal::rows());
    }
}

} // namespace

namespace {

// Binds the console when there is a terminal: raw mode, the window's size, and where the
// cursor stands. Returns how opening the terminal went.
terminal::OpenResult bind_console() {
    if (g_bound) {
        return terminal::OpenResult::ok;
    }
    const terminal::OpenResult result = terminal::open();
    if (result != terminal::OpenResult::ok) {
        return result;
    }
    g_bound = true;
    model_resize(g_model, terminal::columns(), terminal::rows());
    std::uint32_t column = 1;
    std::uint32_t row = 1;
    query_start_position(g_model.rows, column, row);
    g_model.column = column;
    g_model.row = row;
    model_resize(g_model, g_model.columns, g_model.rows); // keeps a stray report inside
    return terminal::OpenResult::ok;
}

} // namespace

// One write statement: the bytes placed by the console rules, the cursor set, one write().
// A status that is still set afterwards ends the process with the failure report.
// Without a terminal the statement moves the model's cursor and sends nothing.
void write_statement(std::string_view first, std::string_view second) {
    const bool shown = ensure_console();
    if (io_status() == 0) {
        follow_window_size();
        g_output.clear();
        model_write(g_model, first, g_output);
        model_write(g_model, second, g_output);
        model_finish(g_model, g_output);
        if (shown) terminal::write_all(g_output);
    }
    if (io_status() != 0) {
        fail_with_report(io_status());
    }
}

void require_console() {
    switch (bind_console()) {
    case terminal::OpenResult::no_terminal:
        fail_without_console(kNoConsole);
    case terminal::OpenResult::no_size:
        fail_without_console(kNoBufferInfo);
    case terminal::OpenResult::ok:
        break;
    }
}

bool ensure_console() {
    if (bind_console() == terminal::OpenResult::ok) {
        return true;
    }
    if (!g_headless) {
        g_headless = true;
        model_resize(g_model, kHeadlessColumns, kHeadlessRows);
        g_model.column = 1;
        g_model.row = 1;
    }
    return false;
}

void console_forget_terminal_cursor() { g_model.terminal_known = false; }

std::uint32_t CURSOR_COLUMN() {
    ensure_console();
    follow_window_size();
    return g_model.column;
}

std::uint32_t CURSOR_ROW() {
    ensure_console();
    follow_window_size();
    return g_model.row;
}

void PLACE_CURSOR(std::uint32_t column, std::uint32_t row) {
    ensure_console();
    follow_window_size();
    if (!model_place(g_model, column, row) || !terminal::is_open()) {
        return;
    }
    g_output.clear();
    model_finish(g_model, g_output);
    terminal::write_all(g_output);
}

std::uint32_t CONSOLE_COLUMNS() {
    ensure_console();
    follow_window_size();
    return g_model.columns;
}

std::uint32_t CONSOLE_ROWS() {
    ensure_console();
    follow_window_size();
    return g_model.rows;
}

} // namespace platform
