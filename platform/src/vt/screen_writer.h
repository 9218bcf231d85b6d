// The bytes that bring a terminal from the cells it shows to the cells of the screen.
//
// A pure step, testable without a terminal: given the screen buffer, the shown copy and
// where the terminal window ends, it appends the escape sequences and glyphs that draw the
// differing cells, then puts the cursor on the screen cursor. The terminal is expected in
// raw mode with autowrap off and its pen at the default rendition, which is where the
// bytes leave it again.
//
// What it sends, modelled on the cell writers of the DOS-style terminal toolkits:
//   - only the cells that differ (every cell when asked to send all);
//   - no cursor move between neighbouring cells; over a short gap of unchanged cells it
//     sends either those cells again or the cheapest cursor move, whichever is fewer bytes;
//   - a rendition change only where the attribute changes, naming only the fields that
//     changed;
//   - the attribute's colours as the terminal's 16 colours: the PC palette order (blue,
//     green, cyan, red, ...) mapped to the ANSI order, text colours 8-15 as the bright
//     colours (90-97), the blink bit as blinking text;
//   - every character as its code page glyph, so no byte can act as a terminal command.
// When the screen is as wide as the window, the refresh may switch autowrap on for its own
// duration, so that a row continues onto the next without a move; it does so only when that
// makes the whole refresh shorter.
#ifndef PLATFORM_VT_SCREEN_WRITER_H
#define PLATFORM_VT_SCREEN_WRITER_H

#include <cstdint>
#include <string>

namespace platform {

struct ScreenGeometry {
    std::uint32_t columns; // the screen's width and height in cells
    std::uint32_t rows;
    std::uint32_t window_columns; // the terminal window; cells outside it are not sent
    std::uint32_t window_rows;
};

// Appends to `out` the bytes that draw every cell of `cells` that differs from `shown`
// (every cell when send_all), then place the terminal's cursor at the 0-based (cursor_column,
// cursor_row), kept inside the window. Both arrays hold columns * rows cells.
void encode_refresh(const ScreenGeometry& geometry, const std::uint16_t* cells, const std::uint16_t* shown,
                    bool send_all, std::uint32_t cursor_column, std::uint32_t cursor_row, std::string& out);

// Appends the cheapest bytes that place the cursor at the 0-based (column, row) from
// nowhere known.
void encode_cursor_place(std::uint32_t column, std::uint32_t row, std::string& out);

} // namespace platform

#endif
