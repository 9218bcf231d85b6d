// The console's cursor, wrapping and scrolling, and the terminal bytes that show them.
//
// A pure model: it turns the bytes of one write statement into the bytes that make the
// terminal (in raw mode, autowrap off) show them by the console's rules, and keeps track of
// where the console cursor and the terminal's own cursor stand.
#ifndef PLATFORM_VT_CONSOLE_MODEL_H
#define PLATFORM_VT_CONSOLE_MODEL_H

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ConsoleModel {
    std::uint32_t columns = 80; // the buffer's size: the terminal window
    std::uint32_t rows = 24;
    std::uint32_t column = 1; // the console cursor, 1-based
    std::uint32_t row = 1;
    // Where the terminal's cursor really is, when known.
    bool terminal_known = false;
    std::uint32_t terminal_column = 1;
    std::uint32_t terminal_row = 1;
};

// Places the bytes by the console rules (13 column 1, 10 next row, 8 back unless in column 1,
// 7 nothing, anything else its glyph and the column on; wrapping past the last column and
// scrolling below the last row) and appends to `out` the terminal bytes that show them.
void model_write(ConsoleModel& model, std::string_view bytes, std::string& out);

// Appends to `out` the move that brings the terminal's cursor to the console cursor (nothing
// when it is already there). Ends every write statement.
void model_finish(ConsoleModel& model, std::string& out);

// Moves the console cursor; false (and nothing changed) when the column or row is 0 or
// beyond the buffer.
bool model_place(ConsoleModel& model, std::uint32_t column, std::uint32_t row);

// A new window size: the cursor is kept inside it and the terminal's cursor is unknown.
void model_resize(ConsoleModel& model, std::uint32_t columns, std::uint32_t rows);

// Appends the terminal's cursor position command for `column`, `row` (1-based).
void append_cursor_move(std::string& out, std::uint32_t column, std::uint32_t row);

// Appends value in decimal, as terminal sequences write their numbers.
void append_number(std::string& out, std::uint32_t value);

} // namespace platform

#endif
