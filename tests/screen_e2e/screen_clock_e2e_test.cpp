// The screen example on a terminal emulator: its picture drawn through the library's own
// screen calls, the clock running, and the terminal handed back as it was found with the
// cursor below the picture.
#include <support/terminal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(ScreenClock, DrawsTicksAndHandsTheTerminalBack) {
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = SCREEN_CLOCK_BINARY;
    options.args = {"1"};
    options.env = {"TERM=xterm-256color"};
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_text("Ends in 1 second.")) << term.screen_text();

    EXPECT_EQ(term.row(0), "  NUVEL32 screen clock");
    EXPECT_EQ(term.cell(0, 39).bg.index, 4) << "the title bar, PC blue as ANSI blue";
    EXPECT_EQ(term.cell(0, 40).bg.index, 0) << "and no wider than the picture";
    const support::Cell colon = term.cell(4, 16);
    EXPECT_EQ(colon.text, ":");
    EXPECT_TRUE(colon.blink);
    EXPECT_EQ(colon.fg.index, 11) << "yellow";
    EXPECT_EQ(colon.bg.index, 6) << "PC cyan is ANSI cyan";
    EXPECT_FALSE(term.cell(4, 15).blink);

    ASSERT_TRUE(term.wait_for_exit());
    EXPECT_EQ(term.exit_code(), 0);
    // Later refreshes changed the countdown and left a time of day in the box.
    EXPECT_EQ(term.row(8), "  Ends in 0 seconds.");
    const std::string time = term.row(4).substr(14, 11);
    EXPECT_TRUE(std::regex_match(time, std::regex(R"([0-2]\d:[0-5]\d:[0-5]\d\.\d\d)"))) << time;
    EXPECT_EQ(term.cursor(), (support::Position{9, 0})) << "the prompt follows below the picture";
    EXPECT_TRUE(support::same_modes(term.modes(), term.modes_at_spawn()));
    const std::string& out = term.output();
    EXPECT_EQ(out.substr(out.rfind("\x1b[?7")), "\x1b[?7h") << "autowrap back on at the end";
}

} // namespace
