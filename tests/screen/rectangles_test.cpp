// Rectangles of the screen family: flowing text and colouring cells.
#include "screen_fixture.h"

#include <nuvel32/screen.h>

#include <string>

using namespace nuvel32;

namespace {

// The characters of row `row` from column `left` to `right`.
std::string row_chars(std::uint16_t row, std::uint16_t left, std::uint16_t right) {
    // Both ends are included, hence the + 1; `right` must not be less than `left`.
    return std::string(GETSTRINGXY(left, row, static_cast<std::uint16_t>(right - left + 1)).view());
}

// Starts from a screen full of dots in attribute 0x07, so that cells a call left alone stand out
// in the row strings.
class Rectangles : public Screen80x25 {
protected:
    void SetUp() override {
        // Must come first: the fill below needs the open screen for its cell count.
        Screen80x25::SetUp();
        for (std::uint32_t i = 0; i < cell_count(); ++i) set_cell(i, 0x0700 | '.');
    }
};

TEST_F(Rectangles, TextFlowsThroughTheRectangleAndStopsWhenTheCountRunsOut) {
    // Both corners belong to the rectangle, which has 3 by 2 cells. One repetition fills "abc" on
    // row 1 and "d" on row 2, and the last two cells keep their dots.
    WINDOWSSTR(2, 1, 4, 2, "abcd", 1);
    EXPECT_EQ(row_chars(1, 0, 6), "..abc..");
    EXPECT_EQ(row_chars(2, 0, 6), "..d....");
    EXPECT_EQ(row_chars(0, 0, 6), ".......");
    EXPECT_EQ(row_chars(3, 0, 6), ".......");
}

TEST_F(Rectangles, WithoutACountTheTextRepeatsUntilTheRectangleIsFull) {
    // Six cells take "abcd" and then "ab", so the second row goes on in mid-text with "dab".
    WINDOWSSTR(2, 1, 4, 2, "abcd");
    EXPECT_EQ(row_chars(1, 0, 6), "..abc..");
    EXPECT_EQ(row_chars(2, 0, 6), "..dab..");
    EXPECT_EQ(row_chars(3, 0, 6), ".......");
    WINDOWSSTR(10, 0, 12, 1, "xy", 2); // two repetitions: four of six cells
    EXPECT_EQ(row_chars(0, 10, 12), "xyx");
    EXPECT_EQ(row_chars(1, 10, 12), "y..");
}

// The reversed corners are not swapped, and a count of 0 means no cells at all, unlike a count
// left out, which fills the rectangle.
TEST_F(Rectangles, EmptyRectangleTextOrCountDoesNothing) {
    auto before = snapshot();
    WINDOWSSTR(4, 1, 2, 2, "abcd");
    WINDOWSSTR(2, 2, 4, 1, "abcd");
    WINDOWSSTR(2, 1, 4, 2, "");
    WINDOWSSTR(2, 1, 4, 2, "abcd", 0);
    WINDOWSSTR(2, 1, 4, 2, "abcd", 1, 1, 1, 0);
    WINDOWSTEXTCOLOR(4, 1, 2, 2, 3);
    WINDOWSBACKCOLOR(2, 2, 4, 1, 3);
    WINDOWSBLINKON(2, 1, 4, 2, 0);
    WINDOWSBLINKOFF(4, 1, 2, 2);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Rectangles, OneCellRectangleTakesTheFirstCharacter) {
    auto before = snapshot();
    WINDOWSSTR(7, 7, 7, 7, "hello");
    EXPECT_EQ(GETCHARXY(7, 7), 'h');
    EXPECT_EQ(changed(before, snapshot()), (std::vector<std::uint32_t>{7 * 80 + 7}));
}

TEST_F(Rectangles, SelectorsApplyToTheCellsWritten) {
    // After the text come blink, background, text colour and the count. 255 keeps that part of the
    // attribute, so only blink is set here, and one repetition leaves the fourth cell alone.
    WINDOWSSTR(0, 0, 1, 1, "abc", 1, 255, 255, 1);
    EXPECT_EQ(cell_at(0), 0x8700 | 'a');
    EXPECT_EQ(cell_at(1), 0x8700 | 'b');
    EXPECT_EQ(cell_at(80), 0x8700 | 'c');
    EXPECT_EQ(cell_at(81), 0x0700 | '.');
    // A blink selector of 0 clears the bit set above: 0x87 becomes 0x2E, background 2 and text 14.
    WINDOWSSTR(0, 0, 1, 1, "z", 0, 2, 14);
    for (std::uint32_t i : {0u, 1u, 80u, 81u}) EXPECT_EQ(cell_at(i), 0x2E00 | 'z') << i;
    WINDOWSSTR(0, 0, 1, 1, "q", 300, 300, 300); // capped at 255: attributes stay
    for (std::uint32_t i : {0u, 1u, 80u, 81u}) EXPECT_EQ(cell_at(i), 0x2E00 | 'q') << i;
}

TEST_F(Rectangles, ColouringStopsAfterCountCells) {
    // For colouring the count is in cells, not in repetitions: three of the four, row by row, so
    // (1, 1) keeps colour 7.
    WINDOWSTEXTCOLOR(0, 0, 1, 1, 12, 3);
    EXPECT_EQ(GETTEXTCOLORXY(0, 0), 12);
    EXPECT_EQ(GETTEXTCOLORXY(1, 0), 12);
    EXPECT_EQ(GETTEXTCOLORXY(0, 1), 12);
    EXPECT_EQ(GETTEXTCOLORXY(1, 1), 7);
    WINDOWSBACKCOLOR(0, 0, 1, 1, 3);
    for (std::uint32_t i : {0u, 1u, 80u, 81u})
        EXPECT_EQ(GETBACKCOLORXY(static_cast<std::uint16_t>(i % 80), static_cast<std::uint16_t>(i / 80)), 3);
    EXPECT_EQ(GETBACKCOLORXY(2, 0), 0);
    EXPECT_EQ(GETCHARXY(0, 0), '.');
}

// Background 9 becomes 0x90 and sets the blink bit too: 0x07 turns into 0x97. The cap matters for
// 1000 (0x3E8), whose low byte alone would give 0xE8; SETTEXTCOLORXY has no such cap.
TEST_F(Rectangles, ColoursGoIntoTheCellArithmeticUnchecked) {
    WINDOWSTEXTCOLOR(0, 0, 0, 0, 255);
    EXPECT_EQ(cell_at(0), 0xFF00 | '.');
    WINDOWSBACKCOLOR(1, 0, 1, 0, 9);
    EXPECT_EQ(cell_at(1), 0x9700 | '.');
    WINDOWSTEXTCOLOR(2, 0, 2, 0, 1000); // capped at 255 first
    EXPECT_EQ(cell_at(2), 0xFF00 | '.');
}

TEST_F(Rectangles, BlinkOnThenOffRestoresTheCells) {
    fill_distinct();
    // Switching blink off clears the bit and does not bring back an earlier state, so the cells
    // get back to the start only if none blinked before.
    for (std::uint32_t i = 0; i < cell_count(); ++i) set_cell(i, cell_at(i) & 0x7FFF);
    auto before = snapshot();
    WINDOWSBLINKON(3, 2, 40, 9);
    EXPECT_TRUE(GETBLINKXY(3, 2));
    EXPECT_TRUE(GETBLINKXY(40, 9));
    EXPECT_FALSE(GETBLINKXY(41, 9));
    // Columns 3 to 40 and rows 2 to 9, both ends included, make 38 by 8 cells.
    EXPECT_EQ(changed(before, snapshot()).size(), 38u * 8u);
    WINDOWSBLINKOFF(3, 2, 40, 9);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Rectangles, ColumnsPastTheWidthLandOnTheNextRow) {
    auto before = snapshot();
    WINDOWSBLINKON(78, 0, 81, 0);
    EXPECT_EQ(changed(before, snapshot()), (std::vector<std::uint32_t>{78, 79, 80, 81}));
    WINDOWSSTR(78, 0, 81, 0, "wxyz");
    EXPECT_EQ(row_chars(1, 0, 2), "yz.");
}

TEST_F(Rectangles, NoCellPastTheLastIsTouched) {
    auto before = snapshot();
    WINDOWSSTR(78, 23, 81, 30, "abc");
    // The right edge lies far past the width, so the walk from (78, 23) runs on through the last
    // cell, 1999, and must stop there.
    WINDOWSBACKCOLOR(78, 23, 65535, 65535, 4);
    auto after = snapshot();
    EXPECT_EQ(GETCHARXY(78, 24), 'b'); // walk: 78..81 on row 23 (a b c a), then 78 on row 24
    EXPECT_EQ(GETBACKCOLORXY(79, 24), 4);
    EXPECT_EQ(after.size(), before.size());
    // The cell index must not be cut to 16 bits: for the blink call, (65535, 1) is cell 65615,
    // which would wrap to 79 and land on the screen.
    WINDOWSSTR(0, 65535, 65535, 65535, "x");
    WINDOWSBLINKON(65535, 0, 65535, 65535);
    EXPECT_EQ(snapshot(), after);
}

} // namespace
