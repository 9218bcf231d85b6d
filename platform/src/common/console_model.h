// The console model: the console buffer's size, the console cursor, and the rules that place
// the bytes of a write statement. Every console uses it (the terminal's, the Win32 console's,
// the tests' in-memory one); each only shows what the model decides, through a renderer:
//
//   renderer.put(column, row, byte)  the byte's glyph goes into that cell (1-based)
//   renderer.scroll()                the whole buffer moves up one row, the bottom row blank
//
// The model is a few inline functions so that the per-byte loop is compiled into each
// renderer's own code, with no call per byte.
#ifndef PLATFORM_COMMON_CONSOLE_MODEL_H
#define PLATFORM_COMMON_CONSOLE_MODEL_H

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace platform {

struct ConsoleGrid {
    std::uint32_t columns = 80; // the console buffer's size
    std::uint32_t rows = 24;
    std::uint32_t column = 1; // the console cursor, 1-based
    std::uint32_t row = 1;
};

namespace console_rules {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kBell = 7;

// Down a row; below the last row the buffer scrolls and the cursor stays on the last row.
template <typename Renderer>
inline void next_row(ConsoleGrid& grid, Renderer& renderer) {
    if (grid.row < grid.rows) {
        ++grid.row;
        return;
    }
    renderer.scroll();
    grid.row = grid.rows;
}

} // namespace console_rules

// Places bytes by the console rules: 13 to column 1; 10 down a row; 8 back a column unless
// in column 1; 7 nothing; any other byte (0 and 27 included) its glyph at the cursor and the
// column on. A column past the last one wraps to column 1 of the next row, and a row below
// the last one scrolls the buffer up.
template <typename Renderer>
inline void place_characters(ConsoleGrid& grid, std::string_view bytes, Renderer& renderer) {
    using namespace console_rules;
    for (const char c : bytes) {
        switch (c) {
        case kCarriageReturn:
            grid.column = 1;
            break;
        case kLineFeed:
            next_row(grid, renderer);
            break;
        case kBackspace:
            if (grid.column > 1) --grid.column;
            break;
        case kBell:
            break;
        default:
            renderer.put(grid.column, grid.row, static_cast<unsigned char>(c));
            if (++grid.column > grid.columns) {
                grid.column = 1;
                next_row(grid, renderer);
            }
            break;
        }
    }
}

// Moves the console cursor; false (and nothing changed) when the column or row is 0 or
// beyond the buffer.
inline bool model_place(ConsoleGrid& grid, std::uint32_t column, std::uint32_t row) {
    if (column == 0 || column > grid.columns || row == 0 || row > grid.rows) return false;
    grid.column = column;
    grid.row = row;
    return true;
}

// A new buffer size (at least one column and one row): the cursor is kept inside it.
inline void model_resize(ConsoleGrid& grid, std::uint32_t columns, std::uint32_t rows) {
    grid.columns = (std::max<std::uint32_t>)(columns, 1);
    grid.rows = (std::max<std::uint32_t>)(rows, 1);
    grid.column = (std::min)(grid.column, grid.columns);
    grid.row = (std::min)(grid.row, grid.rows);
}

} // namespace platform

#endif
