// The console's placing, wrapping and scrolling, shown on a terminal emulator (libvterm) in
// the mode the layer runs the real terminal in (autowrap off).
#include "console_model.h"

#include <gtest/gtest.h>

#include <vterm.h>

#include <string>

namespace platform {
namespace {

// A terminal emulator of the given size next to a console model of the same size, both with
// the cursor at `column`, `row`.
class ConsoleOnTerminal {
public:
    ConsoleOnTerminal(std::uint32_t columns, std::uint32_t rows, std::uint32_t column = 1,
                      std::uint32_t row = 1)
        : terminal_(vterm_new(static_cast<int>(rows), static_cast<int>(columns))) {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_reset(screen_, 1);
        model_.columns = columns;
        model_.rows = rows;
        model_.column = column;
        model_.row = row;
        std::string setup = "\x1b[?7l"; // autowrap off, as the layer's raw mode has it
        append_cursor_move(setup, column, row);
        feed(setup);
    }
    ~ConsoleOnTerminal() { vterm_free(terminal_); }
    ConsoleOnTerminal(const ConsoleOnTerminal&) = delete;
    ConsoleOnTerminal& operator=(const ConsoleOnTerminal&) = delete;

    // One write statement.
    void write(std::string_view bytes) {
        std::string out;
        model_write(model_, bytes, out);
        model_finish(model_, out);
        feed(out);
        EXPECT_EQ(terminal_column(), model_.column) << "terminal cursor follows the console's";
        EXPECT_EQ(terminal_row(), model_.row);
    }

    // The characters of a row (1-based), blanks at the end cut off.
    std::u32string row_text(std::uint32_t row) const {
        std::u32string text;
        for (std::uint32_t column = 0; column < model_.columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{static_cast<int>(row - 1), static_cast<int>(column)}, &cell);
            text.push_back(cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        while (!text.empty() && text.back() == U' ') {
            text.pop_back();
        }
        return text;
    }

    std::uint32_t terminal_column() const { return static_cast<std::uint32_t>(cursor().col + 1); }
    std::uint32_t terminal_row() const { return static_cast<std::uint32_t>(cursor().row + 1); }
    ConsoleModel& model() { return model_; }

private:
    void feed(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
        return position;
    }

    VTerm* terminal_;
    VTermScreen* screen_ = nullptr;
    ConsoleModel model_;
};

TEST(ConsoleModel, TextAndCursorMoves) {
    ConsoleOnTerminal console(20, 5, 3, 2);
    console.write("hello");
    EXPECT_EQ(console.row_text(2), U"  hello");
    EXPECT_EQ(console.model().column, 8U);

    console.write("\rab");           // 13: back to column 1
    EXPECT_EQ(console.row_text(2), U"abhello");
    console.write("\n");             // 10: down a row, same column
    EXPECT_EQ(console.model().column, 3U);
    EXPECT_EQ(console.model().row, 3U);
    console.write("x\b\by");         // 8: back a column each
    EXPECT_EQ(console.row_text(3), U" yx");
    console.write("\r\b\a");         // 8 in column 1 and 7 do nothing
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 3U);
}

TEST(ConsoleModel, ControlBytesShowAsGlyphs) {
    ConsoleOnTerminal console(30, 3);
    console.write(std::string_view("\x1b[2J\x00\x7f\x01\x1b]0;t\x07", 13));
    EXPECT_EQ(console.row_text(1), U"\u2190[2J \u2302\u263A\u2190]0;t");
    EXPECT_EQ(console.model().column, 13U); // the bell moved nothing, every other byte one column
}

TEST(ConsoleModel, WrapsAtTheLastColumn) {
    ConsoleOnTerminal console(10, 4);
    console.write("0123456789abcdefghijKLMNO");
    EXPECT_EQ(console.row_text(1), U"0123456789");
    EXPECT_EQ(console.row_text(2), U"abcdefghij");
    EXPECT_EQ(console.row_text(3), U"KLMNO");
    EXPECT_EQ(console.model().column, 6U);
    EXPECT_EQ(console.model().row, 3U);

    console.write("PQRST"); // ends exactly at the last column: the cursor goes to the next row
    EXPECT_EQ(console.row_text(3), U"KLMNOPQRST");
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 4U);
}

TEST(ConsoleModel, ScrollsBelowTheLastRow) {
    ConsoleOnTerminal console(10, 3, 1, 3);
    console.write("bottom\r\n");
    EXPECT_EQ(console.row_text(2), U"bottom");
    EXPECT_EQ(console.row_text(3), U"");
    EXPECT_EQ(console.model().row, 3U);

    console.write("0123456789"); // a full last row scrolls the window up once more
    EXPECT_EQ(console.row_text(1), U"bottom");
    EXPECT_EQ(console.row_text(2), U"0123456789");
    EXPECT_EQ(console.row_text(3), U"");
    EXPECT_EQ(console.model().column, 1U);
    EXPECT_EQ(console.model().row, 3U);

    console.write("\n\n\nend"); // three line feeds on the last row: three scrolls
    EXPECT_EQ(console.row_text(1), U"");
    EXPECT_EQ(console.row_text(2), U"");
    EXPECT_EQ(console.row_text(3), U"end");
}

TEST(ConsoleModel, LongTextOverASmallWindow) {
    ConsoleOnTerminal console(7, 3, 4, 2);
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    console.write(text);
    // 4 characters end row 2, then six full rows of 7 scroll by, and 4 are left for the last.
    EXPECT_EQ(console.row_text(2), U"nopqrst");
    EXPECT_EQ(console.row_text(3), U"uvwx");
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
    EXPECT_EQ(console.row_text(7), U"    x");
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
