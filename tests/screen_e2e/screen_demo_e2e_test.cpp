// The screen layer on a real terminal emulator: the example program's picture (characters,
// colours, blink, the cursor), the refresh that follows one changed cell, and the terminal
// handed back as it was found.
#include <support/terminal.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kPromptRow = 23; // on a 25-row window: the row above the last
constexpr int kKeyColumn = 37;

// ANSI palette index of each PC colour.
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The printable text of terminal output: escape sequences and control bytes left out.
std::string printable(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
        } else if (c >= 0x20) {
            text.push_back(static_cast<char>(c));
        }
    }
    return text;
}

class ScreenDemo : public ::testing::Test {
protected:
    void start(int rows = 25, int cols = 80) {
        term_ = std::make_unique<support::Terminal>(rows, cols);
        support::SpawnOptions options;
        options.program = SCREEN_DEMO_BINARY;
        options.env = {"TERM=xterm-256color"};
        ASSERT_TRUE(term_->spawn(options)) << term_->error();
        ASSERT_TRUE(term_->wait_for_text("Last key:")) << term_->screen_text();
        term_->wait_for_quiet();
    }

    // Types a key and gives the bytes the program sent in answer.
    std::string answer_to(std::string_view key) {
        std::size_t before = term_->output().size();
        term_->send(key);
        term_->wait_for_quiet();
        return term_->output().substr(before);
    }

    void TearDown() override {
        if (term_ && !term_->exited()) {
            term_->send("\x1b");
            term_->wait_for_exit();
        }
    }

    std::unique_ptr<support::Terminal> term_;
};

TEST_F(ScreenDemo, PictureShowsCharactersColoursAndBlink) {
    start();
    const auto& t = *term_;
    EXPECT_EQ(t.row(0), "  NUVEL32 screen demo");
    support::Cell title = t.cell(0, 2);
    EXPECT_EQ(title.fg.index, 15) << "bright white text";
    EXPECT_EQ(title.bg.index, 4) << "PC blue is ANSI blue (4)";
    EXPECT_EQ(t.cell(0, 79).bg.index, 4) << "the title bar spans the screen";
    EXPECT_FALSE(title.bold);

    for (int colour = 0; colour < 16; ++colour) {
        support::Cell patch = t.cell(2, 16 + colour * 3);
        EXPECT_EQ(patch.text, "#");
        EXPECT_EQ(patch.fg.index, kAnsi[colour]) << "text colour " << colour;
        EXPECT_FALSE(patch.blink);
    }
    for (int colour = 0; colour < 8; ++colour)
        EXPECT_EQ(t.cell(3, 16 + colour * 6).bg.index, kAnsi[colour]) << "background " << colour;

    // The flowing box, the pattern box with its glyphs, the blinking row.
    EXPECT_EQ(t.row(5).substr(0, 22), "  flowing text flowing");
    EXPECT_EQ(t.cell(5, 24).text, "\u2591");
    EXPECT_EQ(t.cell(5, 25).text, "\u2592");
    EXPECT_EQ(t.cell(5, 26).text, "\u2593");
    EXPECT_EQ(t.cell(5, 24).fg.index, 11);
    EXPECT_EQ(t.cell(5, 24).bg.index, 1) << "PC red is ANSI red (1)";
    support::Cell blinking = t.cell(7, 27);
    EXPECT_EQ(blinking.text, "B");
    EXPECT_TRUE(blinking.blink);
    EXPECT_EQ(blinking.bg.index, 1);
    EXPECT_FALSE(t.cell(7, 24).blink);
    EXPECT_EQ(t.cell(9, 30).bg.index, 3) << "PC brown is ANSI yellow (3)";

    // Wrapped at the screen's right edge onto the next row.
    EXPECT_EQ(t.row(11), std::string(60, ' ') + "This text is wrapped");
    EXPECT_EQ(t.row(12), " onto the next row.");
    // Untouched cells: a space in light grey on black.
    support::Cell blank = t.cell(15, 40);
    EXPECT_EQ(blank.text, " ");
    EXPECT_EQ(blank.fg.index, 7);
    EXPECT_EQ(blank.bg.index, 0);

    EXPECT_EQ(t.cursor(), (support::Position{kPromptRow, kKeyColumn}))
        << "the visible cursor stands at the screen cursor";
}

TEST_F(ScreenDemo, OneChangedCellSendsOnlyThatCell) {
    start();
    std::string first = answer_to("q");
    EXPECT_EQ(printable(first), "q") << first;
    EXPECT_EQ(term_->cell(kPromptRow, kKeyColumn).text, "q");
    EXPECT_EQ(term_->cell(kPromptRow, kKeyColumn).fg.index, 11);
    EXPECT_EQ(term_->cursor(), (support::Position{kPromptRow, kKeyColumn}));

    // The character alone: a move there, its rendition, the glyph, the move back and the
    // terminal's pen put back to the default for the console.
    std::string second = answer_to("r");
    EXPECT_EQ(printable(second), "r") << second;
    EXPECT_LE(second.size(), 24u) << second;
    EXPECT_EQ(second, "\x1b[24;38H\x1b[93;40mr\b\x1b[m");
    EXPECT_EQ(term_->cell(kPromptRow, kKeyColumn).text, "r");
    EXPECT_EQ(term_->cursor(), (support::Position{kPromptRow, kKeyColumn}));

    // The same key again changes no cell: nothing is drawn.
    std::string third = answer_to("r");
    EXPECT_EQ(printable(third), "") << third;
}

TEST_F(ScreenDemo, KeyBytesAreShownAsGlyphsNeverAsCommands) {
    start();
    answer_to("\x1bOP"); // F1: second code 59
    EXPECT_EQ(term_->cell(kPromptRow, kKeyColumn).text, ";");
    answer_to(std::string(1, '\x07'));
    EXPECT_EQ(term_->cell(kPromptRow, kKeyColumn).text, "\u2022") << "byte 7 as its glyph";
    EXPECT_EQ(term_->row(0), "  NUVEL32 screen demo");
}

TEST_F(ScreenDemo, EscLeavesTheTerminalAsItWasFound) {
    start();
    term_->send("\x1b");
    ASSERT_TRUE(term_->wait_for_exit());
    EXPECT_EQ(term_->exit_code(), 0);
    EXPECT_TRUE(support::same_modes(term_->modes(), term_->modes_at_spawn()));
    EXPECT_EQ(term_->cursor().row, 24);
    EXPECT_EQ(term_->cursor().col, 0);
    const std::string& out = term_->output();
    EXPECT_EQ(out.substr(out.rfind("\x1b[?7")), "\x1b[?7h") << "autowrap back on at the end";
}

TEST_F(ScreenDemo, WideWindowKeepsTheScreenAt132Columns) {
    start(30, 150);
    EXPECT_EQ(term_->cell(0, 131).bg.index, 4);
    EXPECT_TRUE(term_->cell(0, 132).bg.is_default) << "column 132 lies outside the screen";
    EXPECT_EQ(term_->row(11), std::string(112, ' ') + "This text is wrapped");
    EXPECT_EQ(term_->row(12), " onto the next row.");
    EXPECT_EQ(term_->cursor(), (support::Position{28, kKeyColumn}));
}

} // namespace
