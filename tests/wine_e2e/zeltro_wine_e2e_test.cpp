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

    // The Windows form of a path of this machine: Wine's drive Z: is the root.
    static std::string windows_path(std::string path) {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return "Z:" + path;
    }

    // Starts zeltro.exe (or `program`) through run_exact with `line` as its whole command
    // line, exactly as a program passes it to CreateProcessA; its exit code lands in
    // `code_path`, and `after`, when not empty, is written to the console once it has ended.
    void start_exact(support::Terminal& term, const std::string& line, const std::string& code_path,
                     const std::string& program = ZELTRO_EXE, const std::string& after = "") {
        const std::string line_path = dir_.path("line" + std::to_string(++files_));
        std::FILE* file = std::fopen(line_path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
        support::SpawnOptions options;
        options.program = ZELTRO_WINE_RUN;
        options.args = {RUN_EXACT_EXE, windows_path(program), windows_path(line_path), windows_path(code_path)};
        if (!after.empty()) options.args.push_back(after);
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    support::TempDir dir_{"zeltro_wine"};
    int files_ = 0;
};

struct ExactLineCase {
    const char* name;
    std::string line;
    int exit_code;
    std::string printed; // what the printer received
    std::string shown;   // a text on the screen, when not empty
};

// The command line is cut by the command's rules, not the C runtime's: single quotes group,
// quote marks are dropped, backslashes are ordinary and control codes separate.
TEST_F(ZeltroWine, ExactCommandLinesAreCutByTheCommandsRules) {
    const std::vector<ExactLineCase> cases = {
        {"single quotes", "zeltro.exe '3'", 0, repeat(".\r\n", 3), "fatto."},
        {"two pairs of single quotes", "zeltro.exe ''3''", 0, repeat(".\r\n", 3), "fatto."},
        {"double quote inside single quotes", "zeltro.exe '\"'", 1, "", "Opzione sconosciuta: \""},
        {"blank inside single quotes", "zeltro.exe '3 /C65'", 1, "", "Opzione sconosciuta: 3"},
        {"a lone pair of quotes", "zeltro.exe 3 ''", 0, repeat(".\r\n", 3), "fatto."},
        {"backslashes are ordinary", "zeltro.exe \\\"3\\\"", 1, "", "Opzione sconosciuta: \\3\\"},
        {"control codes separate",
         "zeltro.exe\x01"
         "3\x02/C65",
         0, repeat("A\r\n", 3), "fatto."},
        {"line feed separates", "zeltro.exe 3\n/C65", 0, repeat("A\r\n", 3), "fatto."},
    };
    for (const ExactLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printer = empty_file();
        unlink(kLpt1.c_str());
        point_printer_at(printer);
        const std::string code = empty_file();
        support::Terminal term(25, 80);
        start_exact(term, c.line, code);
        ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
        EXPECT_EQ(support::read_file(code), std::to_string(c.exit_code)) << term.screen_text();
        EXPECT_EQ(support::read_file(printer), c.printed);
        EXPECT_TRUE(term.wait_for_text(c.shown, support::Millis(0))) << term.screen_text();
        EXPECT_EQ(term.screen_text().find("'"), std::string::npos) << term.screen_text(); // no quote mark kept
    }
}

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

// Alt with Enter, Space, Tab, Backspace, Esc or a punctuation key is an extended key: it
// neither feeds a line nor ends the run.
TEST_F(ZeltroWine, AltWithAnyKeyDoesNothingInInteractiveMode) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    support::Terminal term(25, 80);
    start(term, {"/I"});
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    for (const char* alt : {"\x1b\r", "\x1b ", "\x1b\t", "\x1b\x7f", "\x1b\x1b", "\x1b,"}) {
        term.send(alt);
        term.wait_for_quiet(support::Millis(100));
    }
    EXPECT_FALSE(term.exited()) << term.screen_text();
    EXPECT_TRUE(term.wait_for_text("Righe avanzate: 0", support::Millis(0))) << term.screen_text();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
    term.wait_for_quiet();
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(support::read_file(printer), ".\r\n");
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
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    // Wine passes on the low byte of STATUS_CONTROL_C_EXIT (0xC000013A).
    EXPECT_EQ(term.exit_code(), 0x3A);
    EXPECT_EQ(support::read_file(printer), repeat("B\r\n", 2));
}

// After the hand-over Ctrl+C ends the program with STATUS_CONTROL_C_EXIT, as Windows does, a
// failure, never 0; the program that started it reads the whole code.
TEST_F(ZeltroWine, CtrlCEndsWithStatusControlCExit) {
    const std::string printer = empty_file();
    point_printer_at(printer);
    const std::string code = empty_file();
    support::Terminal term(25, 80);
    start_exact(term, "zeltro.exe /I /C66", code);
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
    term.send("\x03");
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(support::read_file(code), std::to_string(0xC000013AUL));
    EXPECT_EQ(support::read_file(printer), "B\r\n");
}

struct WayOutCase {
    const char* name;
    std::string line;
    std::string exit_code; // not checked when empty
    bool types_ctrl_c;
    std::string first_below; // the start of the first text below the picture
};

// However a program ends with its screen open, the picture stays and the cursor is left at
// column 1 of the row below it: what comes next (here the starter's "PROMPT>", as a shell's
// prompt would) follows the picture instead of overwriting its first row.
TEST_F(ZeltroWine, EveryWayOutWithTheScreenOpenLeavesTheCursorBelowThePicture) {
    const std::string kAfter = "PROMPT>";
    const std::vector<WayOutCase> cases = {
        {"return from main", "screen_way_out.exe return", "0", false, kAfter},
        {"exit", "screen_way_out.exe exit", "3", false, kAfter},
        {"uncaught exception", "screen_way_out.exe exception", "3", false, "terminate called"},
        // Without the printer channel the system's handler ends the program (Wine's with 0).
        {"Ctrl+C", "screen_way_out.exe key", "", true, kAfter},
        {"Ctrl+C, printer opened with the screen open", "screen_way_out.exe key printer", std::to_string(0xC000013AUL),
         true, kAfter},
        {"end of process", "screen_way_out.exe end printer", "4", false, kAfter},
        // Below a picture that ends on the window's last row the console scrolls by a line.
        {"return from main, picture on the last rows", "screen_way_out.exe return bottom", "0", false, kAfter},
        {"Ctrl+C, picture on the last rows", "screen_way_out.exe key printer bottom", std::to_string(0xC000013AUL),
         true, kAfter},
    };
    for (const WayOutCase& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(kLpt1.c_str());
        point_printer_at(empty_file());
        const std::string code = empty_file();
        support::Terminal term(25, 80);
        start_exact(term, c.line, code, SCREEN_WAY_OUT_EXE, kAfter);
        ASSERT_TRUE(term.wait_for_text("end", kWineWait)) << term.screen_text();
        if (c.types_ctrl_c) {
            term.wait_for_quiet();
            term.send("\x03");
        }
        ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
        if (!c.exit_code.empty()) {
            EXPECT_EQ(support::read_file(code), c.exit_code) << term.screen_text();
        }
        const std::vector<std::string> screen = term.screen();
        std::size_t end = 2;
        while (end < screen.size() && screen[end] != "end") ++end;
        ASSERT_LT(end + 1, screen.size()) << term.screen_text();
        EXPECT_EQ(screen[end - 2], "top") << term.screen_text();
        EXPECT_EQ(screen[end - 1], "") << term.screen_text();
        EXPECT_EQ(screen[end + 1].rfind(c.first_below, 0), 0U) << term.screen_text();
        EXPECT_NE(term.screen_text().find(kAfter), std::string::npos) << term.screen_text();
    }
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
