// Cells, attributes, runs, the forced refresh and the grid probes of the screen family.
#include "screen_fixture.h"

#include <nuvel32/screen.h>
#include <platform/console.h>

#include <functional>
#include <string>

using namespace nuvel32;

namespace {

using Cells = std::vector<std::uint32_t>;

// ---- cell addresses ---------------------------------------------------------------------

class EverySize : public ::testing::TestWithParam<ScreenSize> {
protected:
    // Runs before each case with that case's size. The fixture's open_screen resets the fake
    // console first, so no cells or cursor carry over from the size tested before.
    void SetUp() override { open_screen(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Screens, EverySize,
                         ::testing::Values(ScreenSize{80, 25}, ScreenSize{132, 43}, ScreenSize{16, 4}),
                         [](const auto& info) {
                             // The result becomes the end of the test name, such as 80x25.
                             // GoogleTest accepts only letters, digits and underscores there, so
                             // the sizes are joined with a plain x.
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

TEST_P(EverySize, OpenScreenGivesTheSizeAndBlankCells) {
    const auto [w, h] = GetParam();
    EXPECT_EQ(platform::SCREEN_COLUMNS(), w);
    EXPECT_EQ(platform::SCREEN_ROWS(), h);
    for (std::uint32_t i = 0; i < cell_count(); ++i) {
        // A cell holds its character in the low byte and its attribute in the high byte, so 0x0720
        // is a space in colour 7 on background 0.
        ASSERT_EQ(cell_at(i), 0x0720) << i;
        ASSERT_EQ(platform::SHOWN_CELLS(static_cast<std::uint16_t>(i)), 0x0720) << i;
    }
}

TEST_P(EverySize, CellIndexIsRowTimesWidthPlusColumnUnboundedByWidth) {
    const auto [w, h] = GetParam();
    EXPECT_EQ(GETABSOLUTECURSORPOSXY(0, 0), 0);
    EXPECT_EQ(GETABSOLUTECURSORPOSXY(w - 1, 0), w - 1);
    EXPECT_EQ(GETABSOLUTECURSORPOSXY(0, 1), w);
    // The column is not checked against the width: on 80 columns (80, 0) gives 80, the same index
    // as (0, 1).
    EXPECT_EQ(GETABSOLUTECURSORPOSXY(w, 0), w);
    EXPECT_EQ(GETABSOLUTECURSORPOSXY(w - 1, h - 1), w * h - 1);
    platform::SET_SCREEN_CURSOR(3, h - 1);
    EXPECT_EQ(GETABSOLUTECURSORPOS(), (h - 1) * w + 3);
}

// Each call asks for four or five cells but starts two before the end, so the run must stop at the
// last cell instead of going on past it or wrapping to cell 0. On 16x4 that leaves cells 62 and
// 63.
TEST_P(EverySize, RunFromTheSecondToLastCellChangesTwoCells) {
    // Plain variables, not a structured binding: the lambdas below capture them.
    const auto w = GetParam().columns;
    const auto h = GetParam().rows;
    struct Case {
        std::function<void()> run;
        // The starting value has to differ from what the call writes, or no change would be seen.
        // That is why switching blink off starts from 0x8741, with the blink bit set, and the
        // others from 0x0741.
        std::uint16_t fill;
    };
    const Case cases[] = {
        {[&] { SETTEXTCOLORXY(w - 2, h - 1, 4, 5); }, 0x0741},
        {[&] { SETBACKCOLORXY(w - 2, h - 1, 4, 5); }, 0x0741},
        {[&] { SETBLINKONXY(w - 2, h - 1, 5); }, 0x0741},
        {[&] { SETBLINKOFFXY(w - 2, h - 1, 5); }, 0x8741},
        {[&] { FORCEUPDATEXY(w - 2, h - 1, 5); }, 0x0741},
        {[&] { OUTTEXTXY(w - 2, h - 1, "abcde"); }, 0x0741},
        {[&] { OUTTEXTXY(w - 2, h - 1, "a", 1, 3, 12, 5); }, 0x0741},
    };
    for (const auto& c : cases) {
        for (std::uint32_t i = 0; i < cell_count(); ++i) {
            set_cell(i, c.fill);
            // The shown copy gets the same fill because FORCEUPDATEXY changes that copy and leaves
            // the cells alone, while the other calls do the opposite.
            platform::SHOWN_CELLS(static_cast<std::uint16_t>(i), c.fill);
        }
        c.run();
        Cells cells, shown;
        for (std::uint32_t i = 0; i < cell_count(); ++i) {
            if (cell_at(i) != c.fill) cells.push_back(i);
            if (platform::SHOWN_CELLS(static_cast<std::uint16_t>(i)) != c.fill) shown.push_back(i);
        }
        // Together the two checks demand that just one of the copies changed: a call touching both
        // would give a sum of 4, and the list compared next is whichever one is not empty.
        EXPECT_EQ(cells.size() + shown.size(), 2u);
        EXPECT_EQ(cells.empty() ? shown : cells, (Cells{w * h - 2u, w * h - 1u}));
    }
}

// ---- reading fields -----------------------------------------------------------------------

TEST_F(Screen80x25, FieldsOfACell) {
    struct Case {
        std::uint16_t cell;
        std::uint16_t text, back;
        bool blink;
    };
    // The attribute splits into text colour (bits 0 to 3), background (bits 4 to 6) and blink (bit
    // 7). For 0x9C41 the attribute is 0x9C: text 12, background 1, blinking.
    const Case cases[] = {
        {0x1E41, 14, 1, false}, {0x9C41, 12, 1, true}, {0xFF00, 15, 7, true},
        {0x7F20, 15, 7, false}, {0x8000, 0, 0, true},  {0x0720, 7, 0, false},
    };
    for (const auto& c : cases) {
        set_cell(81, c.cell);
        EXPECT_EQ(GETTEXTCOLORXY(1, 1), c.text) << std::hex << c.cell;
        EXPECT_EQ(GETBACKCOLORXY(1, 1), c.back) << std::hex << c.cell;
        EXPECT_EQ(GETBLINKXY(1, 1), c.blink) << std::hex << c.cell;
        EXPECT_EQ(GETTEXTCOLORXY(81, 0), c.text) << "(81, 0) is the cell (1, 1)";
    }
}

TEST_F(Screen80x25, CursorFormsReadTheCursorCell) {
    // Cell 0 is the cursor cell at first, since the fixture puts the console cursor at its
    // one-based corner (1, 1).
    set_cell(0, 0x1E41);
    set_cell(5 * 80 + 10, 0xCA42);
    EXPECT_EQ(GETTEXTCOLOR(), 14);
    EXPECT_EQ(TXTCOLOR(), 14);
    EXPECT_EQ(GETCHAR(), 'A');
    platform::SET_SCREEN_CURSOR(10, 5);
    EXPECT_EQ(GETTEXTCOLOR(), 10);
    EXPECT_EQ(TXTCOLOR(), 10);
    EXPECT_EQ(GETBACKCOLOR(), 4);
    EXPECT_TRUE(GETBLINK());
    EXPECT_EQ(GETCHAR(), 'B');
}

TEST_F(Screen80x25, GetBlinkXYIsFalseOffTheScreen) {
    set_cell(80, 0x8741); // (0, 1), also reached as (80, 0)
    set_cell(80 * 24 + 5, 0x8741);
    EXPECT_TRUE(GETBLINKXY(0, 1));
    // Unlike the colour queries, this one checks the column against the width, so it answers false
    // although index 80 holds a blinking cell.
    EXPECT_FALSE(GETBLINKXY(80, 0));
    EXPECT_TRUE(GETBLINKXY(5, 24));
    EXPECT_FALSE(GETBLINKXY(5, 25));
    EXPECT_FALSE(GETBLINKXY(65535, 65535));
}

TEST_F(Screen80x25, OlderQueriesGiveFixedValues) {
    for (std::uint32_t i = 0; i < cell_count(); ++i) set_cell(i, 0xFF58); // blinking 'X' on 7, colour 15
    EXPECT_EQ(CHAR_VIDEO(), ' ');
    EXPECT_EQ(CHAR_VIDEOXY(3, 4), ' ');
    EXPECT_EQ(TXTCOLOR(), 15);
    // TXTCOLOR reads the cursor cell, but its XY form gives 0 whatever the cell holds. The fill
    // has no zero field, so a 0 here cannot have come from a cell.
    EXPECT_EQ(TXTCOLORXY(3, 4), 0);
    EXPECT_EQ(BACKCOLOR(), 0);
    EXPECT_EQ(BACKCOLORXY(3, 4), 0);
    EXPECT_FALSE(LAMP());
    EXPECT_FALSE(LAMPXY(3, 4));
}

// ---- attribute setters --------------------------------------------------------------------

enum class Setter { text, back, blink_on, blink_off };

// The blink setters take no colour, so the value is ignored for them. No count is passed either,
// which leaves the run at its default length.
void apply(Setter setter, std::uint16_t column, std::uint16_t row, std::uint16_t colour) {
    switch (setter) {
    case Setter::text:
        SETTEXTCOLORXY(column, row, colour);
        break;
    case Setter::back:
        SETBACKCOLORXY(column, row, colour);
        break;
    case Setter::blink_on:
        SETBLINKONXY(column, row);
        break;
    case Setter::blink_off:
        SETBLINKOFFXY(column, row);
        break;
    }
}

TEST_F(Screen80x25, SettersChangeTheirBitsOfTheAttributeByte) {
    struct Case {
        Setter setter;
        std::uint16_t colour;
        std::uint8_t before, after;
    };
    // The expected bytes show that the two colour setters combine differently. Text keeps the high
    // four bits and adds the colour modulo 256: 0xF0 + 0x20 gives 0x10. Background keeps blink and
    // text, then ORs in the colour shifted left by four: 9 on 0x8F gives 0x8F | 0x90 = 0x9F, where
    // adding would give 0x1F.
    const Case cases[] = {
        {Setter::text, 2, 0x9C, 0x92},
        {Setter::text, 0, 0x7F, 0x70},
        {Setter::back, 4, 0x0F, 0x4F},
        {Setter::back, 4, 0x8F, 0xCF},
        {Setter::back, 9, 0x0F, 0x9F},
        {Setter::back, 0, 0xF3, 0x83},
        {Setter::back, 9, 0x8F, 0x9F},
        {Setter::blink_on, 0, 0x07, 0x87},
        {Setter::blink_off, 0, 0x87, 0x07},
        {Setter::blink_off, 0, 0x07, 0x07},
        // colours past the ranges: byte arithmetic on the attribute
        {Setter::text, 0x1E, 0x07, 0x1E},
        {Setter::text, 0x20, 0xF0, 0x10},
        {Setter::text, 255, 0x0F, 0xFF},
        {Setter::text, 300, 0x07, 0x2C},
        {Setter::back, 16, 0x7F, 0x0F},
        {Setter::back, 255, 0x07, 0xF7},
    };
    for (const auto& c : cases) {
        // The q in the low byte must come through unchanged, which shows that a carry or shift in
        // the attribute never reaches the character.
        set_cell(2 * 80 + 3, static_cast<std::uint16_t>(c.before << 8 | 'q'));
        apply(c.setter, 3, 2, c.colour);
        EXPECT_EQ(cell_at(2 * 80 + 3), c.after << 8 | 'q')
            << "setter " << static_cast<int>(c.setter) << " colour " << c.colour << " on " << std::hex << int{c.before};
    }
}

TEST_F(Screen80x25, CursorFormsChangeOnlyTheCursorCell) {
    struct Case {
        std::function<void()> setter;
        std::uint16_t before, after;
    };
    const Case cases[] = {
        {[] { SETTEXTCOLOR(1); }, 0x0741, 0x0141},
        {[] { SETBACKCOLOR(5); }, 0x0741, 0x5741},
        {[] { SETBLINKON(); }, 0x0741, 0x8741},
        {[] { SETBLINKOFF(); }, 0x8741, 0x0741},
    };
    // Column 79 is the end of row 3, so a setter that ran one cell too far would show up at the
    // start of row 4.
    platform::SET_SCREEN_CURSOR(79, 3);
    for (const auto& c : cases) {
        fill_distinct();
        set_cell(3 * 80 + 79, c.before);
        // Taken after the cursor cell gets its starting value, so that the comparison sees the
        // setter's change alone.
        auto before = snapshot();
        c.setter();
        EXPECT_EQ(changed(before, snapshot()), (Cells{3 * 80 + 79}));
        EXPECT_EQ(cell_at(3 * 80 + 79), c.after);
    }
}

TEST_F(Screen80x25, RunsContinueOnTheNextRowAndCountZeroChangesNothing) {
    fill_distinct();
    auto before = snapshot();
    SETTEXTCOLORXY(78, 0, 3, 0);
    SETBACKCOLORXY(78, 0, 3, 0);
    SETBLINKONXY(78, 0, 0);
    SETBLINKOFFXY(78, 0, 0);
    FORCEUPDATEXY(78, 0, 0);
    EXPECT_EQ(snapshot(), before);

    // Four cells from index 78 are 78 to 81, the last two being columns 0 and 1 of row 1.
    // fill_distinct leaves their blink bits clear, so all four count as changed.
    SETBLINKONXY(78, 0, 4);
    EXPECT_EQ(changed(before, snapshot()).size(), 4u);
    for (std::uint16_t column : {78, 79}) EXPECT_TRUE(GETBLINKXY(column, 0));
    for (std::uint16_t column : {0, 1}) EXPECT_TRUE(GETBLINKXY(column, 1));
}

// ---- forced refresh -------------------------------------------------------------------------

TEST_F(Screen80x25, ForceUpdateBumpsTheShownCopyOnly) {
    platform::SHOWN_CELLS(10, 0x0720);
    platform::SHOWN_CELLS(11, 0xFFFF);
    auto before = snapshot();
    FORCEUPDATEXY(10, 0, 2);
    EXPECT_EQ(platform::SHOWN_CELLS(10), 0x0721);
    // The bump is 16-bit addition, so 0xFFFF wraps to 0 and still differs from the old value.
    EXPECT_EQ(platform::SHOWN_CELLS(11), 0x0000);
    EXPECT_EQ(platform::SHOWN_CELLS(12), 0x0720);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Screen80x25, ForcedCellsAreSentAgainAtTheNextRefresh) {
    OUTTEXTXY(0, 0, "hello");
    platform::REFRESH_SCREEN();
    // The first refresh brings the shown copy level with the cells, so the second finds nothing to
    // send. Cells sent later can then only come from the forced updates.
    platform::REFRESH_SCREEN();
    EXPECT_TRUE(fake::sent_cells().empty());

    platform::SET_SCREEN_CURSOR(78, 24);
    FORCEUPDATE(5); // runs out at the last cell
    FORCEUPDATEXY(2, 0, 2);
    platform::REFRESH_SCREEN();
    // Cells are listed in index order, not in the order they were forced. The cursor at (78, 24)
    // is index 24 * 80 + 78 = 1998, so only two of the five requested cells exist.
    EXPECT_EQ(fake::sent_cells(), (std::vector<std::uint16_t>{2, 3, 1998, 1999}));
    // The terminal receives the real cell, the third letter of hello, and not the bumped value
    // from the shown copy.
    EXPECT_EQ(fake::terminal_cell(2), 0x0700 | 'l');
}

TEST(ScreenForceUpdate, CountIsCutToTheScreenSize) {
    open_screen({16, 4});
    FORCEUPDATEXY(0, 0, 65535);
    // One bump per cell proves the count was cut to 64. A run that wrapped round the screen would
    // have raised the cells many times over.
    for (std::uint16_t i = 0; i < 64; ++i) EXPECT_EQ(platform::SHOWN_CELLS(i), 0x0721) << i;
    platform::REFRESH_SCREEN();
    EXPECT_EQ(fake::sent_cells().size(), 64u);
}

// ---- console grid size -----------------------------------------------------------------------

TEST(ScreenGridProbe, GivesTheConsoleGridSizeAndPutsTheCursorBack) {
    struct Case {
        std::uint32_t columns, rows;
        std::uint16_t max_x, max_y;
    };
    // Sizes up to 253 are reported exactly, while 254 and above give 255. Mixing 253 and 254 in
    // both orders shows that each axis is judged by itself.
    const Case cases[] = {
        {80, 25, 80, 25},     {300, 300, 255, 255}, {253, 254, 253, 255},
        {254, 253, 255, 253}, {1, 1, 1, 1},         {132, 43, 132, 43},
    };
    for (const auto& c : cases) {
        fake::reset(c.columns, c.rows);
        fake::close_screen();
        fake::set_cursor(c.columns, c.rows); // probing works before the screen is set up
        EXPECT_EQ(GETTEXTMAXX(), c.max_x) << c.columns << "x" << c.rows;
        EXPECT_EQ(GETTEXTMAXY(), c.max_y) << c.columns << "x" << c.rows;
        // The cursor started in the far corner, so probing must restore it in full, even at 300,
        // which is beyond the largest size reported.
        EXPECT_EQ(platform::CURSOR_COLUMN(), c.columns);
        EXPECT_EQ(platform::CURSOR_ROW(), c.rows);
        EXPECT_TRUE(fake::console_output().empty());
    }
}

// ---- before set-up and the width cap ---------------------------------------------------------

TEST(ScreenSetUp, NothingIsTouchedBeforeTheScreenIsSetUp) {
    fake::reset(80, 25);
    fake::close_screen();
    EXPECT_EQ(platform::SCREEN_COLUMNS(), 0);
    EXPECT_EQ(GETCHARXY(0, 0), 0);
    // These calls have no result to check; the test only needs them to return while the screen has
    // no cells.
    OUTTEXTXY(0, 0, "abc", 1, 1, 1);
    SETBLINKONXY(0, 0, 100);
    WINDOWSSTR(0, 0, 10, 10, "x");
    MOVECURSOR(5);
    EXPECT_EQ(GETSTRINGXY(0, 0, 10).size(), 0u);
}

TEST(ScreenSetUp, WidthIsCappedAndTheCursorTakenFromTheConsole) {
    open_screen({200, 30}, 7, 4);
    EXPECT_EQ(platform::SCREEN_COLUMNS(), 132);
    EXPECT_EQ(platform::SCREEN_ROWS(), 30);
    // The one-based console cursor (7, 4) becomes column 6, row 3. The row is multiplied by the
    // capped width, giving 402; the console's own 200 columns would give 606.
    EXPECT_EQ(GETABSOLUTECURSORPOS(), 3 * 132 + 6);
}

} // namespace
