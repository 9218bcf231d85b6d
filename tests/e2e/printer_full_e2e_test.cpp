// The real zeltro binary feeding a printer file that fills up: its size is held by a file
// size limit (no privileges needed), which the test widens while the prompt waits, as an
// operator frees space before pressing R. Whatever the refusals and Retries, the file must
// hold exactly the lines the run counted, whole and in order.
#include <gtest/gtest.h>

#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <sys/resource.h>

#include <algorithm>
#include <string>

namespace {

using expected::repeat;
const std::string kPrompt = "Annulla, Riprova  [A,R]"; // an unanswered prompt, as a row reads
const std::string kCounter = "Righe avanzate: ";
constexpr rlim_t kRoom = 1000; // not a multiple of the 256-byte hand-over: a line is split

class PrinterFull : public ::testing::Test {
protected:
    // Starts zeltro on the printer file with room for `room` bytes in it. The limit is put on
    // this process for the moment of the start, so that the program has it from its first
    // write, and taken off again at once.
    void start(support::Terminal& term, const std::vector<std::string>& args, rlim_t room) {
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = std::min(room, saved.rlim_max);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool started = term.spawn({ZELTRO_BINARY, args, {"ZELTRO_PRN=" + printer_}, {}, "", {}});
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        ASSERT_TRUE(started) << term.error();
    }

    // Gives the running program's printer file room for `room` bytes in all.
    static void make_room(const support::Terminal& term, rlim_t room) {
        rlimit limit{};
        ASSERT_EQ(prlimit(term.pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
        limit.rlim_cur = std::min(room, limit.rlim_max);
        ASSERT_EQ(prlimit(term.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
    }

    // Rows that read exactly as the text.
    static int rows_reading(const support::Terminal& term, const std::string& text) {
        const auto rows = term.screen();
        return static_cast<int>(std::count(rows.begin(), rows.end(), text));
    }

    // The count on the lowest counter line, -1 when there is none.
    static int shown_count(const support::Terminal& term) {
        const auto rows = term.screen();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (row->rfind(kCounter, 0) == 0) return std::stoi(row->substr(kCounter.size()));
        return -1;
    }

    support::TempDir dir_{"printer_full_e2e"};
    const std::string printer_ = dir_.path("printer");
};

// Refused while the file is full, refused again after a Retry with no room made, then
// partly and at last wholly freed: every one of the 3000 lines is in the file once.
TEST_F(PrinterFull, CountedRunRetriedUntilThereIsRoomPrintsEveryLineOnce) {
    support::Terminal term(25, 80);
    start(term, {"3000/C65"}, kRoom);
    const auto prompts = [&](int answered) {
        return term.wait_until(
            [&] { return rows_reading(term, kPrompt + " R") == answered && rows_reading(term, kPrompt) == 1; });
    };
    ASSERT_TRUE(prompts(0)) << term.screen_text();
    EXPECT_LE(support::read_file(printer_).size(), kRoom);

    term.send("R"); // no room made: refused again
    ASSERT_TRUE(prompts(1)) << term.screen_text();
    make_room(term, 2 * kRoom);
    term.send("r");
    ASSERT_TRUE(prompts(2)) << term.screen_text();
    EXPECT_TRUE(support::read_file(printer_) == repeat("A\r\n", 3000).substr(0, 2 * kRoom))
        << "the printer file is not the first lines, whole and in order";

    make_room(term, RLIM_INFINITY);
    term.send("R");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(rows_reading(term, "fatto."), 1) << term.screen_text();
    const std::string printed = support::read_file(printer_);
    EXPECT_EQ(printed.size(), 9000U);
    EXPECT_TRUE(printed == repeat("A\r\n", 3000)) << "the printer file holds broken or doubled lines";
}

// The counter counts the lines the file holds: a refused line is not counted, and an Enter
// after the Retry feeds one line, not the buffer's worth again.
TEST_F(PrinterFull, InteractiveCounterMatchesTheLinesInTheFile) {
    support::Terminal term(25, 80);
    start(term, {"/I"}, kRoom);
    ASSERT_TRUE(term.wait_for_text(kCounter + "0")) << term.screen_text();
    term.send(repeat("\r", 500)); // more than the file and the buffer hold: the prompt comes
    ASSERT_TRUE(term.wait_until([&] { return rows_reading(term, kPrompt) == 1; })) << term.screen_text();
    term.wait_for_quiet(); // the Enters typed ahead are dropped by the prompt

    term.send("R");
    ASSERT_TRUE(term.wait_until([&] { return rows_reading(term, kPrompt) == 0; })) << term.screen_text();
    term.wait_for_quiet();
    const int counted = shown_count(term);
    ASSERT_GT(counted, 0) << term.screen_text();
    term.send("\r"); // still no room
    ASSERT_TRUE(term.wait_until([&] { return rows_reading(term, kPrompt) == 1; })) << term.screen_text();

    make_room(term, RLIM_INFINITY);
    term.send("R\r\r");
    ASSERT_TRUE(term.wait_until([&] { return shown_count(term) == counted + 2; })) << term.screen_text();
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    const std::string printed = support::read_file(printer_);
    EXPECT_EQ(printed.size(), 3U * static_cast<std::size_t>(counted + 2));
    EXPECT_TRUE(printed == repeat(".\r\n", static_cast<std::size_t>(counted + 2)))
        << "the printer file holds broken or doubled lines";
}

// Lines the file takes only in part by the end: the close, before "fatto.", says so with the
// report and 217 instead of ending as a success with bytes lost.
TEST_F(PrinterFull, BytesTheFileCannotTakeAtTheEndGiveTheReportAnd217) {
    support::Terminal term(25, 80);
    start(term, {"340/C65"}, kRoom); // 1020 bytes, the last 252 of them still buffered
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(term.row(0).rfind("An unhandled exception occurred at 0x", 0), 0U) << term.screen_text();
    EXPECT_EQ(term.row(1), "Disk Full");
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    EXPECT_EQ(support::read_file(printer_), repeat("A\r\n", 340).substr(0, kRoom));
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// In interactive mode the cursor waits after the counter; a close that fails still starts
// the report on a line of its own, and standard error says which printer and why.
TEST_F(PrinterFull, InteractiveRunWhoseCloseFailsReportsOnALineOfItsOwn) {
    support::Terminal term(25, 80);
    start(term, {"/I/C65"}, 0);
    ASSERT_TRUE(term.wait_for_text(kCounter + "0")) << term.screen_text();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text(kCounter + "1")) << term.screen_text(); // in the buffer, not in the file yet
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(term.row(4), kCounter + "1");
    EXPECT_EQ(term.row(5).rfind("An unhandled exception occurred at 0x", 0), 0U) << term.screen_text();
    EXPECT_EQ(term.row(6), "Disk Full");
    EXPECT_EQ(term.row(9) + term.row(10),
              "zeltro: not every line fed reached the printer " + printer_ + ": File too large");
    EXPECT_EQ(support::read_file(printer_), "");
}

} // namespace
