// The console model shown on a terminal: the terminal bytes that make the terminal (in raw
// mode, autowrap off) show what the console model (common/console_model.h) decides, and
// where the terminal's own cursor stands.
#ifndef PLATFORM_VT_CONSOLE_MODEL_H
#define PLATFORM_VT_CONSOLE_MODEL_H

#include "common/console_model.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The console model (the buffer is the terminal window) and the terminal's cursor.
struct ConsoleModel : ConsoleGrid {
    // Where the terminal's cursor really is, when known.
    bool terminal_known = false;
    std::uint32_t terminal_column = 1;
    std::uint32_t terminal_row = 1;
};

// Places the bytes by the console rules and appends to `out` the terminal bytes that show
// them.
void model_write(ConsoleModel& model, std::string_view bytes, std::string& out);

// Appends to `out` the move that brings the terminal's cursor to the console cursor (nothing
// when it is already there). Ends every write statement.
void model_finish(ConsoleModel& model, std::string& out);

// A new window size: the cursor is kept inside it and the terminal's cursor is unknown.
void model_resize(ConsoleModel& model, std::uint32_t columns, std::uint32_t rows);

// Appends the terminal's cursor position command for `column`, `row` (1-based).
void append_cursor_move(std::string& out, std::uint32_t column, std::uint32_t row);

// Appends value in decimal, as terminal sequences write their numbers.
void append_number(std::string& out, std::uint32_t value);

} // namespace platform

#endif
