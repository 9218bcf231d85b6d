// Library programs that never open the console: without any terminal every routine answers
// and the program ends normally; on a terminal a directory walk that checks for Esc leaves
// the terminal's modes as found and writes nothing to it.
#include <nuvel32/nuvel32.h>
#include <platform/console.h>
#include <platform/keys.h>
#include <platform/screen.h>

#include <support/temp_dir.h>
#include <support/terminal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The drive form of a native absolute path: drive C: is the root.
std::string drive_form(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "C:" + path;
}

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path("tree/A/X"));
        std::filesystem::create_directories(dir_.path("tree/B"));
        ::setenv("TERM", "xterm", 1); // a bound console would ask for the cursor position
        ::setenv("ESCDELAY", "0", 1);
    }
    void TearDown() override { ::unsetenv("ESCDELAY"); }
    std::uint8_t walk() const {
        return nuvel32::SUBDIR(drive_form(dir_.path("tree")), drive_form(dir_.path("list.dat")));
    }
    support::TempDir dir_{"headless_test"};
};

// Exit codes of the child: which answer was wrong.
enum Wrong { kScreenSize = 10, kConsoleSize, kKey, kNextKey, kWalk, kCells, kClosedCursor };

TEST_F(Headless, EveryRoutineAnswersWithoutATerminal) {
    support::Terminal term;
    support::SpawnOptions options;
    options.controlling_terminal = false; // a session of its own, no /dev/tty
    options.piped_stdio = true;
    options.stderr_path = dir_.path("stderr");
    ASSERT_TRUE(term.run(
        [this] {
            using namespace nuvel32;
            platform::OPEN_SCREEN();
            if (GETTEXTMAXX() != 80 || GETTEXTMAXY() != 25) std::exit(kScreenSize);
            OUTTEXTXY(1, 1, "off-screen");
            if (GETCHARXY(1, 1) != 'o') std::exit(kCells);
            platform::REFRESH_SCREEN(true);
            platform::SET_SCREEN_CURSOR(3, 4);
            platform::CONSOLE_WRITELN("nobody sees this");
            if (platform::CONSOLE_COLUMNS() != 80 || platform::CONSOLE_ROWS() != 25) std::exit(kConsoleSize);
            if (platform::KEY_WAITING() || KEY_WAITING()) std::exit(kKey);
            if (platform::NEXT_KEY() != 27 || NEXT_KEY() != 27) std::exit(kNextKey);
            if (walk() != 0) std::exit(kWalk);
            // Closing leaves the console cursor below the picture (its one row, the second).
            CLOSE_SCREEN();
            if (platform::CURSOR_ROW() != 3 || platform::CURSOR_COLUMN() != 1) std::exit(kClosedCursor);
        },
        options))
        << term.error();
    ASSERT_TRUE(term.wait_for_exit());
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.output(), "");
    EXPECT_EQ(support::read_file(dir_.path("stderr")), "");
    EXPECT_EQ(std::filesystem::file_size(dir_.path("list.dat")), 3u * 256u);
}

// SUBDIR on the program's own terminal, with keys typed ahead: the result, and the terminal
// untouched (no raw mode left behind, no cursor query, no autowrap switch).
TEST_F(Headless, DirectoryWalkLeavesTheTerminalAsFound) {
    struct Case {
        const char* keys;
        int result;
    };
    for (const Case& c : {Case{"", 0}, Case{"x", 0}, Case{"\x1b", 2}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
        support::Terminal term;
        support::SpawnOptions options;
        options.typed_ahead = c.keys;
        ASSERT_TRUE(term.run([this] { std::exit(walk()); }, options)) << term.error();
        ASSERT_TRUE(term.wait_for_exit());
        EXPECT_EQ(term.exit_code(), c.result);
        EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
        // Only the terminal's own echo of the keys typed ahead may show up.
        EXPECT_EQ(term.output().find("\x1b["), std::string::npos) << term.output();
        EXPECT_LE(term.output().size(), 2u) << term.output();
    }
}

// A screen program through the library's own calls: closing the screen gives the terminal
// back with the modes it had before the screen was opened, while the program goes on.
TEST(LibraryScreen, CloseRestoresWhatOpenChanged) {
    support::Terminal term;
    ASSERT_TRUE(term.run([] {
        termios before{};
        termios after{};
        ::tcgetattr(STDIN_FILENO, &before);
        nuvel32::OPEN_SCREEN();
        nuvel32::OUTTEXTXY(2, 3, "shown");
        nuvel32::REFRESH_SCREEN();
        nuvel32::CLOSE_SCREEN();
        ::tcgetattr(STDIN_FILENO, &after);
        if (!support::same_modes(before, after) || platform::SCREEN_COLUMNS() != 0) std::_Exit(3);
        nuvel32::OPEN_SCREEN(); // a second screen takes the terminal over again
        ::tcgetattr(STDIN_FILENO, &after);
        if (support::same_modes(before, after)) std::_Exit(4);
        nuvel32::CLOSE_SCREEN();
        std::_Exit(0); // no exit hook: what is restored, CLOSE_SCREEN restored
    }));
    ASSERT_TRUE(term.wait_for_exit());
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
    const std::string& out = term.output();
    EXPECT_NE(out.find("shown"), std::string::npos);     // the refresh reached the terminal
    EXPECT_NE(out.rfind("\x1b[?7h"), std::string::npos); // autowrap on again
    EXPECT_GT(out.rfind("\x1b[?7h"), out.rfind("\x1b[?7l"));
}

// After CLOSE_SCREEN the program's next line follows the picture: below its lowest drawn
// row, the terminal scrolling by a line when the picture reaches the window's last row.
TEST(LibraryScreen, CloseLeavesTheCursorBelowThePicture) {
    const struct {
        std::uint16_t last_row; // the lowest row drawn on; 255 draws nothing
        int picture_row;        // where that row stands afterwards
        int next_line_row;      // where the program's next line lands
    } cases[] = {{2, 2, 3}, {24, 23, 24}, {255, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last_row);
        support::Terminal term(25, 80);
        ASSERT_TRUE(term.run([&c] {
            nuvel32::OPEN_SCREEN();
            if (c.last_row != 255) {
                nuvel32::OUTTEXTXY(0, 0, "top");
                nuvel32::OUTTEXTXY(5, c.last_row, "bottom");
            }
            nuvel32::REFRESH_SCREEN();
            nuvel32::CLOSE_SCREEN();
            std::fputs("next line", stdout); // no line end: it would scroll on the last row
            std::fflush(stdout);
            std::_Exit(0);
        }));
        ASSERT_TRUE(term.wait_for_exit());
        term.wait_for_quiet();
        EXPECT_EQ(term.row(c.next_line_row), "next line") << term.screen_text();
        if (c.picture_row >= 0) {
            EXPECT_EQ(term.row(c.picture_row), "     bottom") << term.screen_text();
        }
        EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
    }
}

// The key routines of the library's header, as a screen program uses them: a key typed is
// waiting and reads with its code, an extended key as 0 and its scan code.
TEST(LibraryKeys, KeyWaitingAndNextKeyReadTheTerminal) {
    support::Terminal term;
    support::SpawnOptions options;
    options.typed_ahead = "q\x1b[A";
    ASSERT_TRUE(term.run(
        [] {
            nuvel32::OPEN_SCREEN();
            if (!nuvel32::KEY_WAITING()) std::_Exit(10);
            if (nuvel32::NEXT_KEY() != 'q') std::_Exit(11);
            if (nuvel32::NEXT_KEY() != 0 || nuvel32::NEXT_KEY() != 72) std::_Exit(12); // Up
            if (nuvel32::KEY_WAITING()) std::_Exit(13);
            nuvel32::CLOSE_SCREEN();
            std::_Exit(0);
        },
        options))
        << term.error();
    ASSERT_TRUE(term.wait_for_exit());
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

} // namespace
