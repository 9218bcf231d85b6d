// The console rules as every console's renderer receives them: which cells get which byte,
// when the buffer scrolls, and where the cursor ends. The Win32 cell writer and the tests'
// in-memory console render exactly these decisions; the terminal writer is also checked on
// an emulator.
#include "common/console_model.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Records each decision as "byte@column,row" (a byte outside printable ASCII as its
// number) or "^" for a scroll, separated by blanks.
struct RecordingRenderer {
    std::string log;
    void put(std::uint32_t column, std::uint32_t row, unsigned char byte) {
        if (!log.empty()) log += ' ';
        log += (byte > 32 && byte < 127) ? std::string(1, static_cast<char>(byte)) : "#" + std::to_string(byte);
        log += '@' + std::to_string(column) + ',' + std::to_string(row);
    }
    void scroll() { log += log.empty() ? "^" : " ^"; }
};

struct Case {
    const char* name;
    std::uint32_t columns, rows, column, row;
    std::string bytes;
    std::string decisions;
    std::uint32_t end_column, end_row;
};

TEST(ConsoleRules, PlaceWrapAndScroll) {
    const Case cases[] = {
        {"carriage return", 9, 3, 4, 2, "ab\rc", "a@4,2 b@5,2 c@1,2", 2, 2},
        {"line feed keeps the column", 9, 3, 3, 1, "a\nb", "a@3,1 b@4,2", 5, 2},
        {"backspace, not past column 1", 9, 3, 1, 1, "ab\b\b\bx", "a@1,1 b@2,1 x@1,1", 2, 1},
        {"bell does nothing", 9, 3, 2, 1, "\a\a", "", 2, 1},
        {"0 and 27 are cells", 9, 3, 1, 1, std::string("\0\x1b[", 3), "#0@1,1 #27@2,1 [@3,1", 4, 1},
        {"wrap past the last column", 3, 3, 2, 1, "abcd", "a@2,1 b@3,1 c@1,2 d@2,2", 3, 2},
        {"last cell of the last row scrolls", 2, 2, 1, 2, "xy", "x@1,2 y@2,2 ^", 1, 2},
        {"line feeds below the last row", 3, 2, 2, 2, "\n\nz", "^ ^ z@2,2", 3, 2},
        {"one column, one row", 1, 1, 1, 1, "ab", "a@1,1 ^ b@1,1 ^", 1, 1},
    };
    for (const Case& c : cases) {
        ConsoleGrid grid{c.columns, c.rows, c.column, c.row};
        RecordingRenderer renderer;
        place_characters(grid, c.bytes, renderer);
        EXPECT_EQ(renderer.log, c.decisions) << c.name;
        EXPECT_EQ(grid.column, c.end_column) << c.name;
        EXPECT_EQ(grid.row, c.end_row) << c.name;
    }
}

} // namespace
} // namespace platform
