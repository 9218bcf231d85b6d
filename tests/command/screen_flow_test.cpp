// What the command leaves on the console screen: the usage screen, the messages from
// mid-line, the interactive counter, the printer prompt and the keys each mode takes.
#include "command_test.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

using expected::kCannotReach;
using expected::kEscLine;
using expected::kInvio;
using expected::kPrompt;
using expected::kStopped;
using expected::kUsage;
const std::string kDot = ".\r\n";

// The first n rows of the screen.
Lines top_rows(std::size_t n) {
    Lines rows = fake::screen();
    rows.resize(n);
    return rows;
}

void expect_cursor(std::uint32_t column, std::uint32_t row) {
    EXPECT_EQ(platform::CURSOR_COLUMN(), column);
    EXPECT_EQ(platform::CURSOR_ROW(), row);
}

// ---- usage screen and messages -----------------------------------------------------

TEST_F(CommandTest, UsageScreenFromColumnOne) {
    EXPECT_EQ(run({"/?"}), 1);
    Lines expected = kUsage;
    expected.resize(25);
    EXPECT_EQ(fake::screen(), expected);
    expect_cursor(1, 13);
    // Byte for byte: no blank is written after the last word of a line.
    std::string bytes;
    for (const std::string& line : kUsage) bytes += line + "\r\n";
    EXPECT_EQ(fake::console_output(), bytes);
}

TEST_F(CommandTest, UsageScreenFromMidLineEndsThatLineFirst) {
    platform::CONSOLE_WRITE(std::string_view("$ zeltro /?"));
    EXPECT_EQ(run({"/?"}), 1);
    Lines expected = {"$ zeltro /?"};
    expected.insert(expected.end(), kUsage.begin(), kUsage.end());
    EXPECT_EQ(top_rows(13), expected);
    expect_cursor(1, 14);
}

TEST_F(CommandTest, UsageScreenScrollsAShortConsole) {
    fake::reset(80, 5);
    EXPECT_EQ(run({"/?"}), 1);
    Lines expected(kUsage.end() - 4, kUsage.end());
    expected.push_back("");
    EXPECT_EQ(fake::screen(), expected);
}

TEST_F(CommandTest, MessagesFromMidLineGetNoEmptyLine) {
    platform::CONSOLE_WRITE(std::string_view("$ zeltro"));
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(top_rows(3), (Lines{"$ zeltro", "Manca un parametro indispensabile", ""}));

    fake::reset();
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(top_rows(2), (Lines{"Manca un parametro indispensabile", ""}));
}

TEST_F(CommandTest, CountedRunFromMidLineWritesFattoOnItsOwnLine) {
    platform::CONSOLE_WRITE(std::string_view("$ "));
    EXPECT_EQ(run({"2"}), 0);
    EXPECT_EQ(top_rows(3), (Lines{"$", "fatto.", ""}));
    expect_cursor(1, 3);
}

// ---- interactive mode --------------------------------------------------------------

TEST_F(CommandTest, InteractiveScreenAfterEntersExtendedKeysAndLetters) {
    fake::push_keys("\r\r");
    fake::push_extended(59); // F1
    fake::push_extended(13); // an extended key whose second code looks like Enter
    fake::push_extended(27); // ... and one whose second code looks like Esc
    fake::push_keys("aZ\r\x1b");
    EXPECT_EQ(run({"/I/C42"}), 0);
    Lines expected = {"", kInvio, kEscLine, "", "Righe avanzate: 3"};
    expected.resize(25);
    EXPECT_EQ(fake::screen(), expected);
    expect_cursor(18, 5); // Esc leaves the cursor right after the counter
    EXPECT_EQ(fake::printer_bytes(), repeat("*\r\n", 3));
    EXPECT_EQ(fake::keys_left(), 0U);
}

TEST_F(CommandTest, InteractiveEscAtOnceFeedsNothing) {
    platform::CONSOLE_WRITE(std::string_view("$ "));
    fake::push_keys("\x1b");
    EXPECT_EQ(run({"/i"}), 0);
    EXPECT_EQ(top_rows(7), (Lines{"$", "", kInvio, kEscLine, "", "Righe avanzate: 0", ""}));
    expect_cursor(18, 6);
    // The bytes as written: the counter is wiped with six blanks and written anew in place.
    EXPECT_EQ(fake::console_output(), "$ \r\n\r\n" + kInvio + "\r\n" + kEscLine + "\r\n\r\nRighe avanzate: 0      0");
    EXPECT_EQ(fake::printer_bytes(), "");
}

TEST_F(CommandTest, InteractiveCounterGoesOnPast32767) {
    fake::push_keys(std::string(32768, '\r') + "\x1b");
    EXPECT_EQ(run({"/I"}), 0);
    EXPECT_EQ(fake::row_text(5), "Righe avanzate: 32768");
    EXPECT_EQ(fake::printer_bytes().size(), 3U * 32768U);
}

TEST_F(CommandTest, InteractiveRetryWritesTheCounterLineAnew) {
    fake::refuse_printer_lines({2});
    fake::push_keys("\r\r");    // the second line is refused
    fake::push_keys("x\r");     // ignored at the prompt
    fake::push_extended(19);    // Alt+R: an extended key, not R
    fake::push_keys("r\r\x1b"); // retry, then one more line, then Esc
    EXPECT_EQ(run({"/I"}), 0);
    EXPECT_EQ(top_rows(11), (Lines{"", kInvio, kEscLine, "", "Righe avanzate: 1", "", kCannotReach, kPrompt + "R", "",
                                   "Righe avanzate: 2", ""}));
    expect_cursor(18, 10);
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, 2));
}

TEST_F(CommandTest, InteractiveAbortEndsWithExitCodeOne) {
    fake::refuse_all_printer_lines(true);
    fake::push_keys("\ra");
    EXPECT_EQ(run({"/I"}), 1);
    EXPECT_EQ(top_rows(11), (Lines{"", kInvio, kEscLine, "", "Righe avanzate: 0", "", kCannotReach, kPrompt + "A", "",
                                   kStopped, ""}));
    EXPECT_EQ(fake::printer_bytes(), "");
}

// ---- the printer prompt in counted mode --------------------------------------------

struct PromptCase {
    std::string keys;   // typed at the prompt
    std::string echoed; // what the prompt line ends with
    int exit_code;
    std::size_t lines_fed; // of a run of 3 whose first line is refused
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << "keys " << printable(c.keys); }

class PromptKeys : public CommandTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptKeys, AcceptOnlyAbortRetryAndEsc) {
    const PromptCase& c = GetParam();
    fake::refuse_printer_lines({1});
    // Typed once the prompt is up: other letters, digits, blank, Enter, Alt+A (extended,
    // not A) and an extended key whose second code looks like Esc are all ignored.
    const std::string ignored = std::string("q1 \r\n") + std::string("\0\x1e\0\x1b", 4);
    fake::push_keys_after_printer_lines(1, ignored + c.keys);
    EXPECT_EQ(run({"3"}), c.exit_code);

    Lines expected = {"", kCannotReach, kPrompt + c.echoed};
    if (c.exit_code == 0) {
        expected.push_back("fatto.");
    } else {
        expected.push_back("");
        expected.push_back(kStopped);
    }
    EXPECT_EQ(fake::console_lines(), expected);
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, c.lines_fed));
    EXPECT_EQ(fake::keys_left(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptKeys,
                         ::testing::Values(PromptCase{"r", "R", 0, 3}, PromptCase{"R", "R", 0, 3},
                                           PromptCase{"a", "A", 1, 0}, PromptCase{"A", "A", 1, 0},
                                           PromptCase{"\x1b", "\x1b", 1, 0}));

TEST_F(CommandTest, RefusedFirstLineOfThreeStillFeedsThree) {
    fake::refuse_printer_lines({1});
    fake::push_keys_after_printer_lines(1, "R");
    EXPECT_EQ(run({"3/C65"}), 0);
    EXPECT_EQ(fake::printer_bytes(), repeat("A\r\n", 3));
    EXPECT_EQ(fake::printer_attempts(), 4U);
}

// A printer that does not confirm the lines it took (a network printer that never
// acknowledged them, a queue that lost the job): the report and 217, never "fatto.".
TEST_F(CommandTest, LinesThePrinterDoesNotConfirmAreNeverReportedDone) {
    fake::fail_printer_finish(101);
    EXPECT_EQ(run({"3"}), 217);
    EXPECT_EQ(fake::failure_report_status(), 101);
    EXPECT_EQ(fake::console_lines(), Lines{});
    EXPECT_TRUE(fake::printer_closed());
}

TEST_F(CommandTest, EveryRetryOfARefusingPrinterPromptsAgain) {
    fake::refuse_printer_lines({2, 3, 4});
    for (std::size_t refused = 2; refused <= 4; ++refused) fake::push_keys_after_printer_lines(refused, "r");
    EXPECT_EQ(run({"2"}), 0);
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, 2));
    Lines lines = fake::console_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kPrompt + "R"), 3);
    EXPECT_EQ(lines.back(), "fatto.");
}

// ---- keys during counted feeding ---------------------------------------------------

TEST_F(CommandTest, EscDuringCountedFeedingStopsAtTheNextLine) {
    fake::push_keys_after_printer_lines(2, "\x1b");
    EXPECT_EQ(run({"5"}), 1);
    EXPECT_EQ(fake::console_lines(), Lines{kStopped});
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, 2));
}

TEST_F(CommandTest, EscBeforeTheFirstLineSendsNothing) {
    fake::push_keys("\x1b");
    EXPECT_EQ(run({"5"}), 1);
    EXPECT_EQ(fake::console_lines(), Lines{kStopped});
    EXPECT_EQ(fake::printer_bytes(), "");
}

TEST_F(CommandTest, CountedFeedingTakesOneKeyPerLine) {
    fake::push_keys("ab\x1b"); // a and b are dropped with lines 1 and 2; Esc is never read
    EXPECT_EQ(run({"2"}), 0);
    EXPECT_EQ(fake::keys_left(), 1U);
    EXPECT_EQ(fake::printer_bytes(), repeat(kDot, 2));

    fake::reset();
    fake::push_extended(27); // one extended key: both codes go with the first line
    EXPECT_EQ(run({"2"}), 0);
    EXPECT_EQ(fake::keys_left(), 0U);
    EXPECT_EQ(fake::console_lines(), Lines{"fatto."});
}

} // namespace
