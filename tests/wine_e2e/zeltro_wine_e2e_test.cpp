// zeltro.exe under Wine in a pseudo-terminal, its screen read through a terminal emulator.
// "PRN" is what the prefix's dosdevices/lpt1 link points at: a file standing for the
// printer, /dev/full (a device that refuses every write), or nothing at all.
//
// Wine draws its console on the terminal itself, so these tests look for texts on the
// screen rather than at fixed rows, and read the printer's bytes from the file. Keys typed
// while Wine is still setting the console up come out changed (Enter as a line feed), so
// the tests type only once the screen has been quiet for a moment.
#include <gtest/gtest.h>

#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using expected::kCannotReach;
using expected::kInvio;
using expected::kStopped;
using expected::kUsage;
using expected::repeat;

const std::string kPrompt = "Annulla, Riprova  [A,R]"; // as a row reads, without its trailing blank
const support::Millis kWineWait{30000};                // Wine may start its services first
const std::string kLpt1 = std::string(ZELTRO_WINE_PREFIX) + "/dosdevices/lpt1";

class ZeltroWine : public ::testing::Test {
protected:
    void SetUp() override { unlink(kLpt1.c_str()); }

    void TearDown() override { unlink(kLpt1.c_str()); }

    // A new empty file in the test's directory: one standing for the printer (Wine opens
    // the link's target, it does not create it), or one taking standard output.
    std::string empty_file() {
        const std::string path = dir_.path(std::to_string(++files_));
        std::fclose(std::fopen(path.c_str(), "w"));
        return path;
    }

    static void point_printer_at(const std::string& target) { ASSERT_EQ(symlink(target.c_str(), kLpt1.c_str()), 0); }

    void start(support::Terminal& term, const std::vector<std::string>& args, std::string stdout_path = "") {
        std::vector<std::string> wine_args{ZELTRO_EXE};
        wine_args.insert(wine_args.end(), args.begin(), args.end());
        support::SpawnOptions options;
        options.program = ZELTRO_WINE_RUN;
        options.args = wine_args;
        options.stdout_path = std::move(stdout_path);
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    support::TempDir dir_{"zeltro_wine"};
    int files_ = 0;
};

TEST_F(ZeltroWine, CountedRunFeedsThePrinter) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    support::Terminal term(25, 80);
    start(term, {"3/C42"});
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
    EXPECT_EQ(support::read_file(printer), repeat("*\r\n", 3));
}

TEST_F(ZeltroWine, WithStandardOutputRedirectedTheTextsStillReachTheConsole) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    const std::string out = empty_file();
    support::Terminal term(25, 80);
    start(term, {"2"}, out);
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
    EXPECT_EQ(support::read_file(out), "");
    EXPECT_EQ(support::read_file(printer), repeat(".\r\n", 2));
}

TEST_F(ZeltroWine, UsageScreen) {
    point_printer_at(empty_file());
    support::Terminal term(25, 80);
    start(term, {"/?"});
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    // The usage screen's lines, one after the other, wherever the first one landed.
    const std::vector<std::string> screen = term.screen();
    std::size_t first = 0;
    while (first < screen.size() && screen[first] != kUsage[1]) ++first;
    ASSERT_LT(first + kUsage.size() - 1, screen.size()) << term.screen_text();
    for (std::size_t i = 1; i < kUsage.size(); ++i) EXPECT_EQ(screen[first + i - 1], kUsage[i]) << i;
}

TEST_F(ZeltroWine, InteractiveRunCountsEnterAndStopsOnEsc) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    support::Terminal term(25, 80);
    start(term, {"/I", "/C65"});
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(support::read_file(printer), repeat("A\r\n", 2));
}

// Lines wait in the channel's buffer while the printer is a file; Ctrl+C (which the console
// turns into a control event) ends the program, and they reach the file first.
TEST_F(ZeltroWine, CtrlCHandsTheBufferedLinesOver) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    support::Terminal term(25, 80);
    start(term, {"/I", "/C66"});
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    term.send("\r\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
    EXPECT_EQ(support::read_file(printer), ""); // still in the buffer
    term.send("\x03");
    // Windows ends the process with STATUS_CONTROL_C_EXIT; Wine's exit status does not carry
    // it (the program ends with 0 there), so only the end itself is checked.
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(support::read_file(printer), repeat("B\r\n", 2));
}

TEST_F(ZeltroWine, ARefusedLineAsksToRetryOrAbort) {
    point_printer_at("/dev/full"); // every WriteFile fails
    support::Terminal term(25, 80);
    start(term, {"2"});
    ASSERT_TRUE(term.wait_for_text(kPrompt, kWineWait)) << term.screen_text();
    EXPECT_TRUE(term.wait_for_text(kCannotReach, support::Millis(0)));
    term.wait_for_quiet();
    term.send("r");
    ASSERT_TRUE(term.wait_for_text(kPrompt + " R")) << term.screen_text();
    term.wait_for_quiet();
    term.send("a");
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    EXPECT_TRUE(term.wait_for_text(kPrompt + " A", support::Millis(0))) << term.screen_text();
    EXPECT_TRUE(term.wait_for_text(kStopped, support::Millis(0))) << term.screen_text();
}

TEST_F(ZeltroWine, NoPrinterEndsWithTheReportOnStandardOutput) {
    // No lpt1 in the prefix: opening "PRN" fails with error 2.
    const std::string out = empty_file();
    support::Terminal term(25, 80);
    start(term, {"3"}, out);
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(support::read_file(out),
              "An unhandled exception occurred at 0x00000000 :\nFile not found\n  $00000000\n\n");
}

} // namespace
