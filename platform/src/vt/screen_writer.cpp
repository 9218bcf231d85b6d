// The refresh encoder of the screen layer (see screen_writer.h).
#include "screen_writer.h"

#include "console_model.h"
#include "sequences.h"

#include "common/glyphs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace platform {

namespace {

constexpr int kDefaultPen = -1;                // the terminal's default rendition
constexpr std::uint32_t kMaxGap = 12;          // longer gaps are always cheaper to jump over
constexpr std::uint32_t kMaxRepeatedMoves = 4; // LF or BS repeated at most this often

// ANSI colour number of each PC palette colour (black, blue, green, cyan, red, magenta,
// brown, light grey), the same for the bright half.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// CSI n <final>, leaving out an n of 1, which every terminal takes as the default.
void append_csi(std::string& out, std::uint32_t n, char final_byte) {
    out.append(vt::kCsi);
    if (n != 1) append_number(out, n);
    out.push_back(final_byte);
}

// ---- rendition --------------------------------------------------------------------------

int text_code(int attribute) {
    int colour = attribute & 0x0F;
    return colour < 8 ? vt::kTextColourBase + kAnsiColour[colour] : vt::kBrightTextColourBase + kAnsiColour[colour - 8];
}
int back_code(int attribute) { return vt::kBackColourBase + kAnsiColour[(attribute >> 4) & 0x07]; }
bool blinks(int attribute) { return (attribute & 0x80) != 0; }

// The rendition change from pen to attribute, naming only the fields that differ.
void append_rendition(std::string& out, int pen, int attribute) {
    if (pen == attribute) return;
    std::array<int, 3> codes{};
    std::size_t n = 0;
    if (pen == kDefaultPen || text_code(pen) != text_code(attribute)) codes[n++] = text_code(attribute);
    if (pen == kDefaultPen || back_code(pen) != back_code(attribute)) codes[n++] = back_code(attribute);
    if (pen == kDefaultPen ? blinks(attribute) : blinks(pen) != blinks(attribute))
        codes[n++] = blinks(attribute) ? vt::kBlinkOn : vt::kBlinkOff;
    if (n == 0) return;
    out.append(vt::kCsi);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out.push_back(vt::kParameterSeparator);
        append_number(out, static_cast<std::uint32_t>(codes[i]));
    }
    out.push_back(vt::kRendition);
}

// ---- cursor -----------------------------------------------------------------------------

// What is known of the terminal's cursor. `row_only`: the row is known but the column is
// not (after a glyph in the window's last column, where the cursor stays or waits to wrap).
struct Cursor {
    bool known = false;
    bool row_only = false;
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};

void append_absolute(std::string& out, std::uint32_t column, std::uint32_t row) {
    out.append(vt::kCsi);
    if (row != 0 || column != 0) append_number(out, row + 1);
    if (column != 0) {
        out.push_back(vt::kParameterSeparator);
        append_number(out, column + 1);
    }
    out.push_back(vt::kCursorPosition);
}

void append_repeated(std::string& out, char c, std::uint32_t n) { out.append(n, c); }

// Vertical move from row `from` to `to`, keeping the column. Line feeds never pass the
// window's last row here (the target lies inside the window), so they never scroll.
void append_vertical(std::string& out, std::uint32_t from, std::uint32_t to) {
    if (to > from) {
        std::uint32_t n = to - from;
        if (n <= kMaxRepeatedMoves) append_repeated(out, '\n', n);
        else append_csi(out, n, vt::kCursorDown);
    } else if (to < from) {
        append_csi(out, from - to, vt::kCursorUp);
    }
}

// Horizontal move from column `from` to `to` on the same row: the shortest of the relative
// moves, carriage return, and the absolute column.
std::string horizontal(std::uint32_t from, std::uint32_t to) {
    std::string best;
    if (to == from) return best;
    if (to > from) {
        append_csi(best, to - from, vt::kCursorForward);
    } else if (from - to <= kMaxRepeatedMoves) {
        append_repeated(best, '\b', from - to);
    } else {
        append_csi(best, from - to, vt::kCursorBack);
    }
    std::string candidate;
    if (to == 0) {
        candidate = "\r";
    } else {
        candidate = "\r";
        append_csi(candidate, to, vt::kCursorForward);
    }
    if (candidate.size() < best.size()) best = candidate;
    candidate.clear();
    append_csi(candidate, to + 1, vt::kCursorColumn);
    if (candidate.size() < best.size()) best = candidate;
    return best;
}

// The cheapest bytes that bring the cursor to (column, row).
std::string cheapest_move(const Cursor& cursor, std::uint32_t column, std::uint32_t row) {
    std::string best;
    append_absolute(best, column, row);
    if (!cursor.known) return best;
    std::string candidate;
    append_vertical(candidate, cursor.row, row);
    if (cursor.row_only) {
        candidate += '\r';
        if (column > 0) append_csi(candidate, column, vt::kCursorForward);
        std::string by_column;
        append_vertical(by_column, cursor.row, row);
        append_csi(by_column, column + 1, vt::kCursorColumn);
        if (by_column.size() < candidate.size()) candidate = by_column;
    } else {
        candidate += horizontal(cursor.column, column);
    }
    return candidate.size() < best.size() ? candidate : best;
}

// ---- the encoder --------------------------------------------------------------------------

struct Encoder {
    const ScreenGeometry& geometry;
    const std::uint16_t* cells;
    bool autowrap;
    std::string out;
    int pen = kDefaultPen;
    Cursor cursor;
    bool wrap_pending = false; // autowrap on and the last glyph went into the window's last column

    // Sends one cell at (column, row), the cursor being there already.
    void put(std::uint32_t column, std::uint32_t row, std::uint16_t cell) {
        append_rendition(out, pen, cell >> 8);
        pen = cell >> 8;
        out.append(glyph_utf8(static_cast<unsigned char>(cell & 0xFF)));
        wrap_pending = false;
        if (column + 1 < geometry.window_columns) {
            cursor = {true, false, column + 1, row};
        } else {
            cursor = {true, true, 0, row};
            wrap_pending = autowrap;
        }
    }

    // The bytes that re-send the unchanged cells from the cursor up to (column, row), and
    // the pen they leave.
    std::string resend_gap(std::uint32_t column, std::uint32_t row, int& gap_pen) const {
        std::string bytes;
        gap_pen = pen;
        for (std::uint32_t c = cursor.column; c < column; ++c) {
            std::uint16_t cell = cells[row * geometry.columns + c];
            append_rendition(bytes, gap_pen, cell >> 8);
            gap_pen = cell >> 8;
            bytes.append(glyph_utf8(static_cast<unsigned char>(cell & 0xFF)));
        }
        return bytes;
    }

    // Brings the cursor to (column, row) ready for a cell of `attribute`.
    void reach(std::uint32_t column, std::uint32_t row, int attribute) {
        if (wrap_pending && cursor.row + 1 == row && column == 0) return; // the glyph wraps there
        if (cursor.known && !cursor.row_only && cursor.row == row && cursor.column == column) return;
        std::string move = cheapest_move(cursor, column, row);
        if (cursor.known && !cursor.row_only && cursor.row == row && cursor.column < column &&
            column - cursor.column <= kMaxGap) {
            int gap_pen = pen;
            std::string gap = resend_gap(column, row, gap_pen);
            std::string after_gap, after_move;
            append_rendition(after_gap, gap_pen, attribute);
            append_rendition(after_move, pen, attribute);
            if (gap.size() + after_gap.size() < move.size() + after_move.size()) {
                out += gap;
                pen = gap_pen;
                cursor.column = column;
                return;
            }
        }
        out += move;
        cursor = {true, false, column, row};
        wrap_pending = false;
    }

    void run(const std::uint16_t* shown, bool send_all, std::uint32_t cursor_column, std::uint32_t cursor_row) {
        const std::uint32_t columns = std::min(geometry.columns, geometry.window_columns);
        const std::uint32_t rows = std::min(geometry.rows, geometry.window_rows);
        if (autowrap) out.append(vt::kAutowrapOn);
        for (std::uint32_t row = 0; row < rows; ++row) {
            for (std::uint32_t column = 0; column < columns; ++column) {
                std::uint32_t index = row * geometry.columns + column;
                if (!send_all && cells[index] == shown[index]) continue;
                reach(column, row, cells[index] >> 8);
                put(column, row, cells[index]);
            }
        }
        std::uint32_t to_column = std::min(cursor_column, geometry.window_columns - 1);
        std::uint32_t to_row = std::min(cursor_row, geometry.window_rows - 1);
        if (!(cursor.known && !cursor.row_only && cursor.column == to_column && cursor.row == to_row))
            out += cheapest_move(cursor, to_column, to_row);
        if (pen != kDefaultPen) out.append(vt::kDefaultRendition);
        if (autowrap) out.append(vt::kAutowrapOff);
    }
};

} // namespace

void encode_refresh(const ScreenGeometry& geometry, const std::uint16_t* cells, const std::uint16_t* shown,
                    bool send_all, std::uint32_t cursor_column, std::uint32_t cursor_row, std::string& out) {
    if (geometry.columns == 0 || geometry.rows == 0 || geometry.window_columns == 0 || geometry.window_rows == 0)
        return;
    Encoder plain{geometry, cells, false, {}, kDefaultPen, {}, false};
    plain.run(shown, send_all, cursor_column, cursor_row);
    if (geometry.columns == geometry.window_columns) {
        Encoder wrapping{geometry, cells, true, {}, kDefaultPen, {}, false};
        wrapping.run(shown, send_all, cursor_column, cursor_row);
        if (wrapping.out.size() < plain.out.size()) {
            out += wrapping.out;
            return;
        }
    }
    out += plain.out;
}

void encode_cursor_place(std::uint32_t column, std::uint32_t row, std::string& out) {
    append_absolute(out, column, row);
}

} // namespace platform
