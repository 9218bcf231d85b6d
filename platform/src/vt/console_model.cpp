// The console model shown on a terminal window with autowrap off.
#include "console_model.h"

#include "sequences.h"

#include "common/glyphs.h"

#include <charconv>

namespace platform {

namespace {

void move_terminal_cursor(ConsoleModel& model, std::string& out, std::uint32_t column, std::uint32_t row) {
    if (model.terminal_known && model.terminal_column == column && model.terminal_row == row) {
        return;
    }
    append_cursor_move(out, column, row);
    model.terminal_known = true;
    model.terminal_column = column;
    model.terminal_row = row;
}

// Shows the model's decisions as terminal bytes.
struct TerminalRenderer {
    ConsoleModel& model;
    std::string& out;

    void put(std::uint32_t column, std::uint32_t row, unsigned char byte) {
        move_terminal_cursor(model, out, column, row);
        out.append(glyph_utf8(byte));
        if (column < model.columns) {
            ++model.terminal_column;
        } else {
            // In the last column the terminal's cursor stays put (autowrap off); do not rely on it.
            model.terminal_known = false;
        }
    }

    // A line feed on the terminal's last row scrolls the window up one row.
    void scroll() {
        const std::uint32_t column = model.terminal_known ? model.terminal_column : 1;
        move_terminal_cursor(model, out, column, model.rows);
        out.push_back(console_rules::kLineFeed);
    }
};

} // namespace

void model_write(ConsoleModel& model, std::string_view bytes, std::string& out) {
    TerminalRenderer renderer{model, out};
    place_characters(model, bytes, renderer);
}

void model_finish(ConsoleModel& model, std::string& out) { move_terminal_cursor(model, out, model.column, model.row); }

void model_resize(ConsoleModel& model, std::uint32_t columns, std::uint32_t rows) {
    model_resize(static_cast<ConsoleGrid&>(model), columns, rows);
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
