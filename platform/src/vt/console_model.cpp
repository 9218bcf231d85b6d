// The console's cursor, wrapping and scrolling over the terminal window.
#include "console_model.h"

#include "sequences.h"

#include "common/glyphs.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Turns written bytes into terminal output while tracking two cursors in the ConsoleModel. Control
// bytes and glyphs move the console cursor; the terminal's own follows only when a glyph is
// printed, the window scrolls or model_finish runs. A carriage return or backspace therefore sends
// nothing itself, and model_finish must come last for the visible cursor to catch up.
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kBell = 7;

void move_terminal_cursor(ConsoleModel& model, std::string& out, std::uint32_t column, std::uint32_t row) {
    if (model.terminal_known && model.terminal_column == column && model.terminal_row == row) {
        return;
    }
    append_cursor_move(out, column, row);
    model.terminal_known = true;
    model.terminal_column = column;
    model.terminal_row = row;
}

// The cursor went below the last row: the window scrolls up one row (a line feed on the
// terminal's last row) and the cursor comes back to the last row.
void scroll_up(ConsoleModel& model, std::string& out) {
    // Any column would do, because a line feed in raw mode keeps it; reusing the terminal's own
    // saves the move when it already stands on the last row.
    const std::uint32_t column = model.terminal_known ? model.terminal_column : 1;
    move_terminal_cursor(model, out, column, model.rows);
    out.push_back(kLineFeed);
    model.row = model.rows;
}

void next_row(ConsoleModel& model, std::string& out) {
    ++model.row;
    if (model.row > model.rows) {
        scroll_up(model, out);
    }
}

// In an 80 by 24 window, a glyph at column 80 of row 24 leaves the terminal position unknown; the
// console cursor wraps to column 1 of row 25, which scrolls at once and puts it back on row 24.
void put_glyph(ConsoleModel& model, std::string& out, unsigned char byte) {
    move_terminal_cursor(model, out, model.column, model.row);
    out.append(glyph_utf8(byte));
    if (model.column < model.columns) {
        ++model.terminal_column;
    } else {
        // In the last column the terminal's cursor stays put (autowrap off); do not rely on it.
        model.terminal_known = false;
    }
    ++model.column;
    if (model.column > model.columns) {
        model.column = 1;
        next_row(model, out);
    }
}

} // namespace

void model_write(ConsoleModel& model, std::string_view bytes, std::string& out) {
    for (char c : bytes) {
        switch (c) {
        case kCarriageReturn:
            model.column = 1;
            break;
        case kLineFeed:
            next_row(model, out);
            break;
        case kBackspace:
            if (model.column > 1) {
                --model.column;
            }
            break;
        case kBell:
            break;
        default:
            put_glyph(model, out, static_cast<unsigned char>(c));
            break;
        }
    }
}

void model_finish(ConsoleModel& model, std::string& out) { move_terminal_cursor(model, out, model.column, model.row); }

bool model_place(ConsoleModel& model, std::uint32_t column, std::uint32_t row) {
    if (column == 0 || column > model.columns || row == 0 || row > model.rows) {
        return false;
    }
    model.column = column;
    model.row = row;
    return true;
}

void model_resize(ConsoleModel& model, std::uint32_t columns, std::uint32_t rows) {
    // Sizes are raised to at least 1 before the cursor is clamped to them, so a zero size cannot
    // produce position 0.
    model.columns = std::max<std::uint32_t>(columns, 1);
    model.rows = std::max<std::uint32_t>(rows, 1);
    model.column = std::min(model.column, model.columns);
    model.row = std::min(model.row, model.rows);
    model.terminal_known = false;
}

void append_number(std::string& out, std::uint32_t value) {
    // A 32-bit value has at most 10 digits, so to_chars cannot run out of room.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void append_cursor_move(std::string& out, std::uint32_t column, std::uint32_t row) {
    out.append(vt::kCsi);
    // The row goes first: column 5, row 3 is sent as 3, the separator, then 5.
    append_number(out, row);
    out.push_back(vt::kParameterSeparator);
    append_number(out, column);
    out.push_back(vt::kCursorPosition);
}

} // namespace platform
