// In-memory console, keys, printer and process for the unit tests (see console_fake.h).
#include <fake/console_fake.h>

#include <platform/console.h>
#include <platform/keys.h>
#include <platform/printer.h>
#include <platform/process.h>

#include "common/console_model.h"

#include <charconv>
#include <deque>
#include <set>

namespace fake {

namespace {

// Left in io_status by a refused PRINTER_LINE. Unless TAKE_IO_STATUS clears it first, the next
// console write ends the process with 101 as the reported status.
constexpr std::uint16_t kPrinterRefused = 101;
constexpr std::uint8_t kFailureExitCode = 217;

struct QueuedKey {
    char code;
    std::size_t after_lines; // KEY_WAITING hides the key until this many printer attempts
};

// Everything the fake remembers sits in this one object, so reset() clears it by a single
// assignment; a new field needs only a default value here to be covered.
struct State {
    platform::ConsoleGrid grid;
    std::vector<std::string> cells; // one string per row, grid.columns bytes each
    std::string output;
    std::size_t statements = 0;

    std::deque<QueuedKey> keys;

    std::string printer;
    // Attempt numbers counted from 1, matched against attempts after it has been incremented.
    std::set<std::size_t> refused;
    bool refuse_all = false;
    std::size_t attempts = 0;
    bool printer_closed = false;
    std::uint16_t finish_failure = 0;

    std::uint16_t io_status = 0;
    std::uint16_t start_up_failure = 0;
    std::uint16_t report_status = 0;
    bool started = false;
    bool ended = false;
    std::uint8_t exit_code = 0;
};

State make_state(std::uint32_t columns, std::uint32_t rows) {
    State s;
    s.grid.columns = columns;
    s.grid.rows = rows;
    s.cells.assign(rows, std::string(columns, ' '));
    return s;
}

// Built on first use as 80 x 25, so calls made before any reset() work too. reset() assigns into
// the same object, so a reference obtained earlier stays valid but then sees the new contents.
State& state() {
    static State s = make_state(80, 25);
    return s;
}

// Shows the console model's decisions in the cells.
struct GridRenderer {
    void put(std::uint32_t column, std::uint32_t row, unsigned char byte) {
        // Positions are 1-based and the indexing is unchecked, so the console model must keep
        // column and row within the grid.
        state().cells[row - 1][column - 1] = static_cast<char>(byte);
    }
    void scroll() {
        State& s = state();
        // Dropping the top row and adding a blank one at the bottom keeps the row count equal to
        // grid.rows.
        s.cells.erase(s.cells.begin());
        s.cells.emplace_back(s.grid.columns, ' ');
    }
};

// The bytes of one write statement, by the console's output rules.
void place(std::string_view bytes) {
    State& s = state();
    // The raw bytes are recorded before the model interprets them, so control bytes appear in
    // output even though they fill no cell.
    s.output.append(bytes);
    GridRenderer renderer;
    platform::place_characters(s.grid, bytes, renderer);
}

// The end of a failed process: the report's status is kept, the exit code is 217.
[[noreturn]] void fail_with_report(std::uint16_t status) {
    // Stored in its own field because END_PROCESS sets io_status back to 0.
    state().report_status = status;
    platform::END_PROCESS(kFailureExitCode);
}

// Runs one console write statement: skipped while the status is set, followed by the
// status test that ends the process with the failure report.
template <typename Body>
void statement(Body body) {
    State& s = state();
    // Counted before the status test, so a statement whose body is skipped still counts.
    ++s.statements;
    if (s.io_status == 0) body();
    // Also catches a status that was set before this statement. For example, after a refused
    // printer line the next write places nothing, reports 101 and leaves by the ProcessEnded
    // exception with code 217.
    if (s.io_status != 0) fail_with_report(s.io_status);
}

} // namespace

void reset(std::uint32_t columns, std::uint32_t rows) { state() = make_state(columns, rows); }

void set_cursor(std::uint32_t column, std::uint32_t row) { platform::PLACE_CURSOR(column, row); }

// Row or column 0 wraps to a huge index, which at() rejects with std::out_of_range.
char cell(std::uint32_t column, std::uint32_t row) { return state().cells.at(row - 1).at(column - 1); }

std::string row_text(std::uint32_t row) {
    std::string text = state().cells.at(row - 1);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased. For
    // "ab  " it gives 1, and the erase starts at 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> screen() {
    std::vector<std::string> rows;
    for (std::uint32_t r = 1; r <= state().grid.rows; ++r) rows.push_back(row_text(r));
    return rows;
}

const std::string& console_output() { return state().output; }

std::vector<std::string> console_lines() {
    std::vector<std::string> lines;
    std::string_view rest = state().output;
    // Two line ends in a row yield an empty line: "a\r\n\r\nb" gives "a", "" and "b".
    for (std::size_t end = rest.find("\r\n"); end != std::string_view::npos; end = rest.find("\r\n")) {
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    if (!rest.empty()) lines.emplace_back(rest);
    return lines;
}

std::size_t write_statements() { return state().statements; }

void push_keys(std::string_view codes) { push_keys_after_printer_lines(0, codes); }

void push_extended(std::uint8_t scan_code) {
    // The length is given explicitly because a view built from the bare literal would stop at the
    // zero byte and queue nothing.
    push_keys(std::string_view("\0", 1));
    push_keys(std::string(1, static_cast<char>(scan_code)));
}

void push_keys_after_printer_lines(std::size_t after_lines, std::string_view codes) {
    // Each code carries the threshold itself, but KEY_WAITING looks only at the front of the
    // queue, so a key still held back also hides those queued behind it.
    for (char c : codes) state().keys.push_back({c, after_lines});
}

std::size_t keys_left() { return state().keys.size(); }

const std::string& printer_bytes() { return state().printer; }

// Adds to the attempts already listed; earlier ones stay refused until reset().
void refuse_printer_lines(std::initializer_list<std::size_t> attempts) { state().refused.insert(attempts); }

void refuse_all_printer_lines(bool refuse) { state().refuse_all = refuse; }

std::size_t printer_attempts() { return state().attempts; }

void set_io_status(std::uint16_t status) { state().io_status = status; }

void fail_start_up(std::uint16_t status) { state().start_up_failure = status; }

void fail_printer_finish(std::uint16_t status) { state().finish_failure = status; }

bool started() { return state().started; }

bool ended() { return state().ended; }

std::uint8_t exit_code() { return state().exit_code; }

std::uint16_t failure_report_status() { return state().report_status; }

bool printer_closed() { return state().printer_closed; }

} // namespace fake

// ========================================================= the platform's functions ====

namespace platform {

using fake::state;

void CONSOLE_WRITE(std::string_view text) {
    fake::statement([&] { fake::place(text); });
}

void CONSOLE_WRITE(char c) {
    fake::statement([&] { fake::place(std::string_view(&c, 1)); });
}

void CONSOLE_WRITE(std::int32_t number) {
    char digits[16];
    // The longest value, -2147483648, takes 11 characters, so the 16-byte buffer always suffices
    // and the error code can be ignored.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    (void)ec;
    CONSOLE_WRITE(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void CONSOLE_LINE_END() { CONSOLE_WRITE(std::string_view("\r\n")); }

void CONSOLE_WRITELN(std::string_view text) {
    // Text and line end share one statement, so this counts once, while CONSOLE_WRITE followed by
    // CONSOLE_LINE_END counts twice.
    fake::statement([&] {
        fake::place(text);
        fake::place("\r\n");
    });
}

std::uint32_t CURSOR_COLUMN() { return state().grid.column; }

std::uint32_t CURSOR_ROW() { return state().grid.row; }

void PLACE_CURSOR(std::uint32_t column, std::uint32_t row) { model_place(state().grid, column, row); }

std::uint32_t CONSOLE_COLUMNS() { return state().grid.columns; }

std::uint32_t CONSOLE_ROWS() { return state().grid.rows; }

bool KEY_WAITING() {
    auto& s = state();
    return !s.keys.empty() && s.keys.front().after_lines <= s.attempts;
}

char NEXT_KEY() {
    auto& s = state();
    if (s.keys.empty()) throw fake::KeysExhausted{};
    char code = s.keys.front().code;
    s.keys.pop_front();
    return code;
}

void PRINTER_LINE(char c) {
    auto& s = state();
    // With a status pending the call does nothing and is not counted. If attempt 2 is refused,
    // further calls leave attempts at 2 until the status is taken.
    if (s.io_status != 0) return;
    ++s.attempts;
    if (s.refuse_all || s.refused.count(s.attempts) != 0) {
        s.io_status = fake::kPrinterRefused;
        return;
    }
    s.printer.push_back(c);
    s.printer.append("\r\n");
}

// Reading clears the status, which lets printer and console output go on after a refusal.
std::uint16_t TAKE_IO_STATUS() {
    std::uint16_t status = state().io_status;
    state().io_status = 0;
    return status;
}

void PRINTER_FINISH() {
    auto& s = state();
    s.printer_closed = true;
    if (s.finish_failure != 0) fake::fail_with_report(s.finish_failure);
}

void START_UP() {
    auto& s = state();
    // Set before the failure test, so started() is true even when the start-up fails.
    s.started = true;
    if (s.start_up_failure != 0) fake::fail_with_report(s.start_up_failure);
}

void END_PROCESS(std::uint8_t code) {
    auto& s = state();
    // Cleared so that a test that catches ProcessEnded can write to the console again without
    // ending the process a second time. report_status is left alone, so an ordinary end does not
    // alter it.
    s.io_status = 0;
    s.printer_closed = true;
    s.ended = true;
    s.exit_code = code;
    // Must come last, since the test reads the fields above after catching it. fail_with_report is
    // declared noreturn and relies on this throw.
    throw fake::ProcessEnded{code};
}

} // namespace platform
