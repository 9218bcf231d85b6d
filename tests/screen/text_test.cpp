// Text output, reading back and the screen cursor of the screen family.
#include "screen_fixture.h"

#include <nuvel32/screen.h>

#include <string>

using namespace nuvel32;

namespace {

// Reads the low byte of each cell by linear index (row times columns plus column) and ignores the
// attribute in the high byte. On an 80-column screen chars(160, 7) starts at column 0 of row 2.
std::string chars(std::uint32_t first, std::uint32_t count) {
    std::string text;
    for (std::uint32_t i = first; i < first + count; ++i) text.push_back(static_cast<char>(cell_at(i) & 0xFF));
    return text;
}

TEST_F(Screen80x25, TextWrapsOntoTheNextRowAndKeepsAttributes) {
    fill_distinct();
    auto before = snapshot();
    // The text starts at cell 78, so its third character lands in cell 80, which is column 0 of
    // row 1.
    OUTTEXTXY(78, 0, "ABC");
    EXPECT_EQ(GETCHARXY(78, 0), 'A');
    EXPECT_EQ(GETCHARXY(79, 0), 'B');
    EXPECT_EQ(GETCHARXY(0, 1), 'C');
    auto after = snapshot();
    EXPECT_EQ(changed(before, after).size(), 3u);
    for (std::uint32_t i : {78u, 79u, 80u}) EXPECT_EQ(after[i] & 0xFF00, before[i] & 0xFF00) << i;
}

TEST_F(Screen80x25, RepeatedTextFillsConsecutiveCells) {
    // Each cell gets its own attribute, 0x10 to 0x17, so one that was copied or reset would show.
    // Two characters written three times fill six cells, and the last two keep their dots.
    for (std::uint32_t i = 0; i < 8; ++i) set_cell(i, static_cast<std::uint16_t>((0x10 + i) << 8 | '.'));
    OUTTEXTXY(0, 0, "ab", 3);
    EXPECT_EQ(chars(0, 8), "ababab..");
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(cell_at(i) >> 8, 0x10 + i);
}

TEST_F(Screen80x25, EveryByteIsStoredAsItIs) {
    // The explicit length of 7 keeps the zero byte and the 0xFF after it; the bare literal would
    // end at the zero.
    const std::string bytes{"\r\n\t\a\x1b\0\xff", 7};
    OUTTEXTXY(0, 2, ShortString(std::string_view(bytes)));
    EXPECT_EQ(chars(160, 7), bytes);
    EXPECT_EQ(GETSTRINGXY(0, 2, 7).view(), bytes);
}

TEST_F(Screen80x25, OutTextWritesAtTheScreenCursorWithoutMovingIt) {
    platform::SET_SCREEN_CURSOR(10, 3);
    OUTTEXT("first");
    // The first call left the cursor at cell 250, so this text overwrites "fi" and leaves "rst"
    // standing.
    OUTTEXT("XY");
    EXPECT_EQ(chars(3 * 80 + 10, 5), "XYrst");
    OUTTEXT("-", 3);
    EXPECT_EQ(chars(3 * 80 + 10, 5), "---st");
    EXPECT_EQ(GETABSOLUTECURSORPOS(), 3 * 80 + 10);
    OUTTEXT("c", 1, 2, 3);
    // The numbers are blink, background, text colour and repeat count. 255 keeps a field, so the
    // first cell goes from 0xA3, set by the call above, to 0xAF, while the second goes from 0x07
    // to 0x0F.
    OUTTEXT("d", 255, 255, 15, 2);
    EXPECT_EQ(GETSTRING(5).view(), "dd-st");
    EXPECT_EQ(cell_at(3 * 80 + 10), 0xAF00 | 'd');
    EXPECT_EQ(cell_at(3 * 80 + 11), 0x0F00 | 'd');
}

TEST_F(Screen80x25, TextPastTheLastCellIsDropped) {
    fill_distinct();
    auto before = snapshot();
    // Twenty characters are asked for from cell 24 * 80 + 77 = 1997, but only cells 1997 to 1999
    // remain. The rest must not wrap round to the top.
    OUTTEXTXY(77, 24, "12345", 4);
    EXPECT_EQ(changed(before, snapshot()).size(), 3u);
    EXPECT_EQ(chars(1997, 3), "123");
    OUTTEXTXY(0, 25, "zz");
    OUTTEXTXY(65535, 65535, "zz", 1, 1, 1, 65535);
    EXPECT_EQ(chars(1997, 3), "123");
    EXPECT_EQ(changed(before, snapshot()).size(), 3u);
}

TEST_F(Screen80x25, EmptyTextOrCountZeroDoesNothing) {
    fill_distinct();
    auto before = snapshot();
    OUTTEXTXY(5, 5, "");
    OUTTEXTXY(5, 5, "abc", 0);
    // The snapshots compare whole cells, so a coloured call with nothing to write must not
    // recolour a cell either.
    OUTTEXTXY(5, 5, "", 1, 1, 14);
    OUTTEXTXY(5, 5, "abc", 1, 1, 14, 0);
    OUTTEXT("", 3);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Screen80x25, ColouredFormsApplyTheirSelectors) {
    struct Case {
        std::uint16_t blink, back, text;
        std::uint8_t before, after;
    };
    // Blink takes 0 or 1, background 0 to 7 and text 0 to 15; a larger value leaves its field
    // alone. They sit in bit 7, bits 4 to 6 and bits 0 to 3 of the attribute. {1, 1, 14} gives
    // 0x80 + 0x10 + 0x0E = 0x9E, while {0, 9, 16} on 0x9E only clears blink, giving 0x1E.
    const Case cases[] = {
        {255, 255, 255, 0x07, 0x07}, {1, 1, 14, 0x07, 0x9E},
        {0, 9, 16, 0x9E, 0x1E},      {2, 8, 15, 0xC4, 0xCF},
        {0, 0, 0, 0xFF, 0x00},       {1, 7, 15, 0x00, 0xFF},
        {256, 300, 999, 0x35, 0x35}, {65535, 65535, 65535, 0xB5, 0xB5},
    };
    for (const auto& c : cases) {
        // Seven cells are reset for each case though six are written; the seventh shows up a run
        // that goes too far.
        for (std::uint32_t i = 0; i < 7; ++i) set_cell(40 + i, static_cast<std::uint16_t>(c.before << 8 | '.'));
        OUTTEXTXY(40, 0, "xy", c.blink, c.back, c.text, 3);
        EXPECT_EQ(chars(40, 7), "xyxyxy.");
        for (std::uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(cell_at(40 + i) >> 8, c.after)
                << "blink " << c.blink << " back " << c.back << " text " << c.text << " cell " << i;
        EXPECT_EQ(cell_at(46) >> 8, c.before) << "the cell after the run";
    }
}

TEST_F(Screen80x25, ReadingRuns) {
    OUTTEXTXY(0, 0, "abcdefghij", 30); // 300 characters
    EXPECT_EQ(GETSTRINGXY(0, 0, 0).size(), 0u);
    EXPECT_EQ(GETSTRINGXY(0, 0, 300).size(), 255u);
    EXPECT_EQ(GETSTRINGXY(0, 0, 300).view().substr(0, 12), "abcdefghijab");
    // The pattern repeats every ten cells, so cell 78 holds "i", and the read carries on into row
    // 1.
    EXPECT_EQ(GETSTRINGXY(78, 0, 4).view(), "ijab");
    OUTTEXTXY(76, 24, "wxyz");
    // The text fills cells 1996 to 1999, so a read of ten stops after four characters.
    EXPECT_EQ(GETSTRINGXY(76, 24, 10).view(), "wxyz");
    EXPECT_EQ(GETSTRINGXY(0, 25, 10).size(), 0u);
}

TEST_F(Screen80x25, ReadingSeesTheBufferBeforeAnyRefresh) {
    OUTTEXTXY(12, 7, "Z");
    EXPECT_EQ(GETCHARXY(12, 7), 'Z');
    EXPECT_EQ(fake::terminal_cell(7 * 80 + 12), 0x0720);
    EXPECT_EQ(fake::refreshes(), 0u);
    EXPECT_TRUE(fake::console_output().empty());
}

TEST_F(Screen80x25, RefreshSendsOnlyTheChangedCells) {
    OUTTEXTXY(12, 7, "Z", 1, 1, 14);
    platform::REFRESH_SCREEN();
    EXPECT_EQ(fake::sent_cells(), (std::vector<std::uint16_t>{7 * 80 + 12}));
    EXPECT_EQ(fake::terminal_cell(7 * 80 + 12), 0x9E00 | 'Z');
    // Text colour 14 is already part of the 0x9E sent before, so the next refresh finds nothing to
    // send. Passing true sends all 80 * 25 cells regardless.
    SETTEXTCOLORXY(12, 7, 14); // no real change
    platform::REFRESH_SCREEN();
    EXPECT_TRUE(fake::sent_cells().empty());
    platform::REFRESH_SCREEN(true);
    EXPECT_EQ(fake::sent_cells().size(), 2000u);
    EXPECT_TRUE(fake::console_output().empty());
}

TEST_F(Screen80x25, MoveCursorStaysOnTheScreen) {
    struct Case {
        std::uint16_t column, row;
        std::int16_t distance;
        std::uint16_t to_column, to_row;
    };
    // The move works on the linear position, clamped to 0 to 1999. From (10, 5), cell 410, a
    // distance of -11 gives 399, column 79 of row 4; from (0, 24) a distance of 100 would give
    // 2020 and stops at 1999.
    const Case cases[] = {
        {0, 0, -1, 0, 0},      {79, 0, 1, 0, 1},       {10, 5, -11, 79, 4}, {0, 24, 100, 79, 24}, {79, 24, 1, 79, 24},
        {0, 0, 32767, 79, 24}, {79, 24, -32768, 0, 0}, {5, 5, 0, 5, 5},     {0, 0, 1999, 79, 24}, {0, 0, 2000, 79, 24},
    };
    for (const auto& c : cases) {
        platform::SET_SCREEN_CURSOR(c.column, c.row);
        MOVECURSOR(c.distance);
        std::uint16_t column = 0, row = 0;
        platform::SCREEN_CURSOR(column, row);
        EXPECT_EQ(column, c.to_column) << c.column << "," << c.row << " by " << c.distance;
        EXPECT_EQ(row, c.to_row) << c.column << "," << c.row << " by " << c.distance;
        fake::visible_cursor(column, row);
        EXPECT_EQ(column, c.to_column) << "the visible cursor moves at once";
        EXPECT_EQ(row, c.to_row);
    }
}

TEST(ScreenText, NarrowScreenWrapsEverySixteenColumns) {
    open_screen({16, 4});
    // The text has 62 characters, but from cell 14 of 64 only 50 fit, so the last one stored is
    // "N".
    OUTTEXTXY(14, 0, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(GETSTRINGXY(0, 1, 16).view(), "cdefghijklmnopqr");
    EXPECT_EQ(GETSTRINGXY(0, 3, 16).view(), "89ABCDEFGHIJKLMN");
    EXPECT_EQ(GETSTRINGXY(14, 0, 255).size(), 50u);
}

} // namespace

namespace {

// UTF-8 text turned into the code page bytes the cells hold: each character to the byte
// whose glyph shows it, anything the code page cannot show and every malformed sequence to
// one "?" each.
TEST(Utf8ToCodePage, MapsEachCharacterToTheByteThatShowsIt) {
    // A valid character outside the code page costs one "?" however many bytes it has, but the
    // overlong, surrogate and out-of-range rows give one "?" per byte. A lead byte without its
    // continuation uses up only itself, so the "(" after it survives.
    const struct {
        const char* utf8;
        std::string cp850;
    } cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"h\u00e9llo", "h\x82llo"},                       // é
        {"\u2500\u2502\u2588\u2591", "\xc4\xb3\xdb\xb0"}, // ─ │ █ ░
        {"\u00c7\u00fc\u00a3\u00df", "\x80\x81\x9c\xe1"}, // Ç ü £ ß
        {"\u20ac 5", "? 5"},                              // the euro sign is not in the code page
        {"\U0001F600!", "?!"},                            // nor is an emoji (four bytes)
        {"\xc3", "?"},                                    // cut short at the end
        {"\xc3(", "?("},                                  // a lead byte without its continuation
        {"\xc0\xaf", "??"},                               // an overlong slash
        {"\xed\xa0\x80", "???"},                          // a surrogate
        {"\xf4\x90\x80\x80", "????"},                     // past U+10FFFF
        {"\x80x", "?x"},                                  // a lone continuation byte
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_TO_CP850(c.utf8).view(), c.cp850) << c.utf8;
}

// The limit counts converted characters, not UTF-8 bytes: 600 bytes make 300 characters, of which
// 255 are kept.
TEST(Utf8ToCodePage, CutsTheResultAt255Characters) {
    std::string utf8;
    for (int i = 0; i < 300; ++i) utf8 += "\u00e9"; // 600 bytes, 300 characters
    const ShortString text = UTF8_TO_CP850(utf8);
    EXPECT_EQ(text.view(), std::string(255, '\x82'));
}

} // namespace
