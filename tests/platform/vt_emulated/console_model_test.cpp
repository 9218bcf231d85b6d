// The console's placing, wrapping and scrolling, shown on a terminal emulator (libvterm) in
// the mode the layer runs the real terminal in (autowrap off).
#include "vt/console_model.h"

#include <support/emulator.h>

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// A terminal emulator of the given size next to a console model of the same size, both with
// the cursor at `column`, `row`.
class ConsoleOnTerminal {
public:
    ConsoleOnTerminal(std::uint32_t columns, std::uint32_t rows, std::uint32_t column = 1, std::uint32_t row = 1)
        : terminal_(static_cast<int>(rows), static_cast<int>(columns)) {
        model_.columns = columns;
        model_.rows = rows;
        model_.column = column;
        model_.row = row;
        std::string setup = "\x1b[?7l"; // autowrap off, as the layer's raw mode has it
        append_cursor_move(setup, column, row);
        terminal_.feed(setup);
    }

    // One write statement.
    void write(std::string_view bytes) {
        std::string out;
        model_write(model_, bytes, out);
        model_finish(model_, out);
        terminal_.feed(out);
        EXPECT_EQ(terminal_column(), model_.column) << "terminal cursor follows the console's";
        EXPECT_EQ(terminal_row(), model_.row);
    }

    // The characters of a row (1-based), blanks at the end cut off.
    std::string row_text(std::uint32_t row) const { return terminal_.row(static_cast<int>(row - 1)); }

    std::uint32_t terminal_column() const { return static_cast<std::uint32_t>(terminal_.cursor().col + 1); }
    std::uint32_t terminal_row() const { return static_cast<std::uint32_t>(terminal_.cursor().row + 1); }
    ConsoleModel& model() { return model_; }

private:
    support::Emulator terminal_;
    ConsoleModel model_;
};

TEST(ConsoleModel, TextAndCursorMoves) {
    ConsoleOnTerminal console(20, 5, 3, 2);
    console.write("hello");
    EXPECT_EQ(console.row_text(2), "  hello");
    EXPECT_EQ(console.model().column, 8U);

    console.write("\rab"); // 13: back to column 1
    EXPECT_EQ(console.row_text(2), "abhello");
    console.write("\n"); // 10: down a row, same column
    EXPECT_EQ(console.model().column, 3U);
    EXPECT_EQ(console.model().row, 3U);
    console.write("x\b\by"); // 8: back a column each
    EXPECT_EQ(console.row_text(3), " yx");
    console.write("\r\b\a"); // 8 in column 1 and 7 do nothing
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 3U);
}

TEST(ConsoleModel, ControlBytesShowAsGlyphs) {
    ConsoleOnTerminal console(30, 3);
    console.write(std::string_view("\x1b[2J\x00\x7f\x01\x1b]0;t\x07", 13));
    EXPECT_EQ(console.row_text(1), "\u2190[2J \u2302\u263A\u2190]0;t");
    EXPECT_EQ(console.model().column, 13U); // the bell moved nothing, every other byte one column
}

TEST(ConsoleModel, WrapsAtTheLastColumn) {
    ConsoleOnTerminal console(10, 4);
    console.write("0123456789abcdefghijKLMNO");
    EXPECT_EQ(console.row_text(1), "0123456789");
    EXPECT_EQ(console.row_text(2), "abcdefghij");
    EXPECT_EQ(console.row_text(3), "KLMNO");
    EXPECT_EQ(console.model().column, 6U);
    EXPECT_EQ(console.model().row, 3U);

    console.write("PQRST"); // ends exactly at the last column: the cursor goes to the next row
    EXPECT_EQ(console.row_text(3), "KLMNOPQRST");
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 4U);
}

TEST(ConsoleModel, ScrollsBelowTheLastRow) {
    ConsoleOnTerminal console(10, 3, 1, 3);
    console.write("bottom\r\n");
    EXPECT_EQ(console.row_text(2), "bottom");
    EXPECT_EQ(console.row_text(3), "");
    EXPECT_EQ(console.model().row, 3U);

    console.write("0123456789"); // a full last row scrolls the window up once more
    EXPECT_EQ(console.row_text(1), "bottom");
    EXPECT_EQ(console.row_text(2), "0123456789");
    EXPECT_EQ(console.row_text(3), "");
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 3U);

    console.write("\n\n\nend"); // three line feeds on the last row: three scrolls
    EXPECT_EQ(console.row_text(1), "");
    EXPECT_EQ(console.row_text(2), "");
    EXPECT_EQ(console.row_text(3), "end");
}

TEST(ConsoleModel, LongTextOverASmallWindow) {
    ConsoleOnTerminal console(7, 3, 4, 2);
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    console.write(text);
    // 4 characters end row 2, then six full rows of 7 scroll by, and 4 are left for the last.
    EXPECT_EQ(console.row_text(2), "nopqrst");
    EXPECT_EQ(console.row_text(3), "uvwx");
    EXPECT_EQ(console.model().column, 5U);
    EXPECT_EQ(console.model().row, 3U);
}

TEST(ConsoleModel, PlaceCursorOnlyInsideTheBuffer) {
    ConsoleModel model;
    model.columns = 16;
    model.rows = 10;
    EXPECT_FALSE(model_place(model, 17, 1));
    EXPECT_FALSE(model_place(model, 0, 1));
    EXPECT_FALSE(model_place(model, 1, 0));
    EXPECT_FALSE(model_place(model, 1, 11));
    EXPECT_EQ(model.column, 1U);
    EXPECT_TRUE(model_place(model, 16, 10));
    EXPECT_EQ(model.column, 16U);
    EXPECT_EQ(model.row, 10U);

    ConsoleOnTerminal console(16, 10);
    ASSERT_TRUE(model_place(console.model(), 5, 7));
    console.write("x");
    EXPECT_EQ(console.row_text(7), "    x");
}

TEST(ConsoleModel, ResizeKeepsTheCursorInside) {
    ConsoleModel model;
    model.columns = 80;
    model.rows = 24;
    model.column = 70;
    model.row = 20;
    model.terminal_known = true;
    model_resize(model, 40, 10);
    EXPECT_EQ(model.column, 40U);
    EXPECT_EQ(model.row, 10U);
    EXPECT_FALSE(model.terminal_known);
}

} // namespace
} // namespace platform
