// The real zeltro binary in a pseudo-terminal, read through a terminal emulator, with the
// printer pointed at files, FIFOs, /dev/full and paths that cannot be opened.
#include <gtest/gtest.h>

#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

using expected::kInvio;
using expected::kStopped;
using expected::kUsage;
using expected::repeat;
const std::string kPrompt = "Annulla, Riprova  [A,R]"; // as a row reads, without its trailing blank
const std::string kF1 = "\x1bOP";
// Alt with Enter, Space, Tab, Backspace, Esc and a punctuation key, each as a terminal sends
// it: Esc and the key in one burst.
const std::vector<std::string> kAltKeys = {"\x1b\r", "\x1b ", "\x1b\t", "\x1b\x7f", "\x1b\x1b", "\x1b,"};

Lines top_rows(const support::Terminal& term, std::size_t n) {
    Lines rows = term.screen();
    rows.resize(n);
    return rows;
}

class ZeltroE2E : public ::testing::Test {
protected:
    // A new path in the test's directory, removed after the test.
    std::string scratch(std::string_view stem) {
        return dir_.path(std::to_string(++scratch_count_) + "-" + std::string(stem));
    }

    // Starts zeltro with the printer at printer (set as ZELTRO_PRN).
    void start(support::Terminal& term, const std::vector<std::string>& args, const std::string& printer,
               std::string stdout_path = "") {
        support::SpawnOptions options;
        options.program = ZELTRO_BINARY;
        options.args = args;
        options.env = {"ZELTRO_PRN=" + printer};
        options.stdout_path = std::move(stdout_path);
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    // Starts zeltro from a shell that first writes before on the same terminal.
    void start_after(support::Terminal& term, const std::string& before, const std::vector<std::string>& args,
                     const std::string& printer) {
        std::vector<std::string> shell_args{"-c", "printf '%s' \"$1\"; shift; exec \"$@\"", "sh", before,
                                            ZELTRO_BINARY};
        shell_args.insert(shell_args.end(), args.begin(), args.end());
        support::SpawnOptions options;
        options.program = "/bin/sh";
        options.args = shell_args;
        options.env = {"ZELTRO_PRN=" + printer};
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    support::TempDir dir_{"zeltro_e2e"};
    int scratch_count_ = 0;
};

// ---- usage screen and error exits --------------------------------------------------

TEST_F(ZeltroE2E, UsageScreenFromAFreshPrompt) {
    support::Terminal term(25, 80);
    start(term, {"/?"}, "/dev/null");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    EXPECT_EQ(top_rows(term, 13), [] {
        Lines l = kUsage;
        l.push_back("");
        return l;
    }());
    EXPECT_EQ(term.cursor(), (support::Position{12, 0}));
}

// A terminal shorter than the usage screen scrolls by the console's rules: what stays is
// the end of the screen, each line whole, with the cursor on the empty last row.
TEST_F(ZeltroE2E, UsageScreenScrollsAShortTerminal) {
    support::Terminal term(6, 80);
    start_after(term, "$ zeltro /?", {"/?"}, "/dev/null");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    Lines expected(kUsage.end() - 5, kUsage.end());
    expected.push_back("");
    EXPECT_EQ(term.screen(), expected);
    EXPECT_EQ(term.cursor(), (support::Position{5, 0}));
}

TEST_F(ZeltroE2E, UsageScreenFromMidLine) {
    support::Terminal term(25, 80);
    start_after(term, "$ zeltro /?", {"/?"}, "/dev/null");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    Lines expected = {"$ zeltro /?"};
    expected.insert(expected.end(), kUsage.begin(), kUsage.end());
    expected.push_back("");
    EXPECT_EQ(top_rows(term, 14), expected);
    EXPECT_EQ(term.cursor(), (support::Position{13, 0}));
}

struct ErrorCase {
    std::vector<std::string> args;
    Lines lines;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << "args";
    for (const auto& a : c.args) *os << " [" << a << "]";
}

class ErrorExits : public ZeltroE2E, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorExits, ShowTheMessageAndExitWithOne) {
    const ErrorCase& c = GetParam();
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, c.args, printer);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    Lines expected = c.lines;
    expected.push_back("");
    EXPECT_EQ(top_rows(term, expected.size()), expected);
    EXPECT_EQ(support::read_file(printer), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorExits,
    ::testing::Values(ErrorCase{{}, {"Manca un parametro indispensabile"}},
                      ErrorCase{{"/c65"}, {"Manca un parametro indispensabile"}},
                      ErrorCase{{"/X", "/?"}, {"Opzione sconosciuta: /X"}},
                      ErrorCase{{"0"}, {"Valore non ammesso: 0", "I valori validi vanno da 1 a 32767"}},
                      ErrorCase{{"007"}, {"Valore eccessivo: 007", "I valori validi vanno da 1 a 32767"}},
                      ErrorCase{{"10/c300"}, {"Valore eccessivo: /C300", "I valori validi vanno da 1 a 255"}}));

TEST_F(ZeltroE2E, ControlBytesInAnArgumentAreShownAsGlyphs) {
    support::Terminal term(25, 80);
    start_after(term, "keep me", {"\x1b[2J\x1b[H\x7f\xe0"}, "/dev/null");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    // Esc shows as an arrow, 127 as a house, 0xE0 as its code-page glyph; nothing cleared.
    EXPECT_EQ(top_rows(term, 3), (Lines{"keep me", "Opzione sconosciuta: \u2190[2J\u2190[H\u2302\u00d3", ""}));
}

TEST_F(ZeltroE2E, ALongArgumentIsCutAndWrappedByTheConsoleRules) {
    support::Terminal term(25, 80);
    const std::string option = "/X" + std::string(298, 'y'); // cut to 255 characters
    start(term, {option}, "/dev/null");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    const std::string shown = "Opzione sconosciuta: /X" + std::string(253, 'Y');
    EXPECT_EQ(top_rows(term, 5),
              (Lines{shown.substr(0, 80), shown.substr(80, 80), shown.substr(160, 80), shown.substr(240), ""}));
    EXPECT_EQ(term.cursor(), (support::Position{4, 0}));
}

// ---- counted runs ------------------------------------------------------------------

TEST_F(ZeltroE2E, CountedRunIntoAFile) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, {"3/c42"}, printer);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(top_rows(term, 2), (Lines{"fatto.", ""}));
    EXPECT_EQ(support::read_file(printer), repeat("*\r\n", 3));
}

TEST_F(ZeltroE2E, CountedRunWithMarkZeroIntoAFile) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, {"/C0", "200"}, printer); // more than the channel's buffer holds
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(support::read_file(printer), repeat(std::string("\0\r\n", 3), 200));
}

TEST_F(ZeltroE2E, CountedRunIntoAFifo) {
    const std::string fifo = scratch("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        int fd = open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        close(fd);
    });
    support::Terminal term(25, 80);
    start(term, {"1000/C65"}, fifo);
    const bool exited = term.wait_for_exit();
    if (!exited) { // unblock the reader before failing
        term.signal(SIGKILL);
        term.wait_for_exit();
    }
    reader.join();
    ASSERT_TRUE(exited) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(received, repeat("A\r\n", 1000));
    EXPECT_EQ(term.row(0), "fatto.");
}

class EscTypedAhead : public ZeltroE2E, public ::testing::WithParamInterface<std::string> {};

// An Esc pressed just before a long counted run stops it before its first line, however long
// the terminal's Esc delay is.
TEST_P(EscTypedAhead, StopsTheRunBeforeAnyLine) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    support::SpawnOptions options{ZELTRO_BINARY, {"32767"}, {"ZELTRO_PRN=" + printer}, {}, "", {}, "\x1b"};
    if (!GetParam().empty()) options.env.push_back("ESCDELAY=" + GetParam());
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    EXPECT_TRUE(term.wait_for_text(kStopped, support::Millis(0))) << term.screen_text();
    EXPECT_EQ(support::read_file(printer), "");
}

INSTANTIATE_TEST_SUITE_P(EscDelays, EscTypedAhead, ::testing::Values("", "500"));

TEST_F(ZeltroE2E, RedirectedStandardOutputStaysEmpty) {
    const std::string out = scratch("stdout");
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, {"2"}, printer, out);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(0), "fatto.");
    EXPECT_EQ(support::read_file(out), "");
    EXPECT_EQ(support::read_file(printer), repeat(".\r\n", 2));

    support::Terminal usage(25, 80);
    start(usage, {"/?"}, printer, out);
    ASSERT_TRUE(usage.wait_for_exit()) << usage.screen_text();
    EXPECT_EQ(usage.row(1), kUsage[1]);
    EXPECT_EQ(support::read_file(out), "");
}

// ---- a printer that cannot be opened -----------------------------------------------

TEST_F(ZeltroE2E, MissingPrinterGivesTheReportOnStandardOutputAnd217) {
    const std::string out = scratch("stdout");
    support::Terminal term(25, 80);
    start(term, {"/?"}, "/nonexistent-directory/printer", out);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    const std::string report = support::read_file(out);
    EXPECT_EQ(report.rfind("An unhandled exception occurred at 0x", 0), 0U) << report;
    EXPECT_NE(report.find(" :\nFile not found\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n") << report;    // ends with an empty line
    EXPECT_EQ(term.screen_text().find("ZELTRO:"), std::string::npos); // no usage screen
}

TEST_F(ZeltroE2E, MissingDefaultPrinterOnTheTerminal) {
    struct stat st {};
    if (stat("/dev/lp0", &st) == 0) GTEST_SKIP() << "this machine has a /dev/lp0";
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_BINARY;
    options.args = {"3"};
    options.unset_env = {"ZELTRO_PRN"};
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(term.row(0).rfind("An unhandled exception occurred at 0x", 0), 0U) << term.screen_text();
    EXPECT_EQ(term.row(1), "File not found");
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// Lines into a file stay in the channel's buffer until the end; when the file then refuses
// them (here: a file size limit of 0, whose signal the command must not die of), the close
// fails before "fatto." and the run ends with the report and 217 instead of its own exit code.
TEST_F(ZeltroE2E, PrinterBytesRefusedAtTheCloseGiveTheReportAnd217) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    std::vector<std::string> shell_args{"-c", "ulimit -f 0; exec \"$@\"", "sh", ZELTRO_BINARY, "3"};
    support::SpawnOptions options;
    options.program = "/bin/sh";
    options.args = shell_args;
    options.env = {"ZELTRO_PRN=" + printer};
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(term.row(0).rfind("An unhandled exception occurred at 0x", 0), 0U) << term.screen_text();
    EXPECT_EQ(term.row(1), "Disk Full");
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    EXPECT_EQ(support::read_file(printer), "");
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// ---- interactive mode --------------------------------------------------------------

TEST_F(ZeltroE2E, InteractiveScreenAfterEntersAndF1) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, {"/I"}, printer);
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    term.send("\r\r\x1bOM"); // the keypad's Enter counts like Enter
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 3")) << term.screen_text();
    term.send(kF1);
    term.send("ax\x1b[A");                                  // letters and a cursor key do nothing
    for (const std::string& alt : kAltKeys) term.send(alt); // nor does Alt with any key
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 4")) << term.screen_text();
    term.wait_for_quiet();
    EXPECT_EQ(top_rows(term, 6), (Lines{"", kInvio, expected::kEscLine, "", "Righe avanzate: 4", ""}));
    EXPECT_EQ(term.cursor(), (support::Position{4, 17}));

    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(4), "Righe avanzate: 4");
    EXPECT_EQ(term.cursor(), (support::Position{4, 17}));
    EXPECT_EQ(support::read_file(printer), repeat(".\r\n", 4));
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// On the last row of a short terminal the counter line comes after the screen has scrolled,
// and the counter is still written in place on that row.
TEST_F(ZeltroE2E, InteractiveCounterOnTheLastRowOfAShortTerminal) {
    const std::string printer = scratch("printer");
    support::Terminal term(4, 80);
    start_after(term, "$ ", {"/I"}, printer);
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    term.send("\r\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.screen(), (Lines{kInvio, expected::kEscLine, "", "Righe avanzate: 2"}));
    EXPECT_EQ(term.cursor(), (support::Position{3, 17}));
    EXPECT_EQ(support::read_file(printer), repeat(".\r\n", 2));
}

TEST_F(ZeltroE2E, PromptWithAFullPrinter) {
    support::Terminal term(25, 80);
    start(term, {"3"}, "/dev/full");
    ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
    term.send("x\r");
    term.send(kF1);
    for (const std::string& alt : kAltKeys) term.send(alt); // Alt+Esc is not Esc
    term.wait_for_quiet();
    EXPECT_EQ(top_rows(term, 4), (Lines{"", expected::kCannotReach, kPrompt, ""}));
    EXPECT_EQ(term.cursor(), (support::Position{2, 24}));

    term.send("r"); // retry: the full device refuses again, and the prompt comes back
    ASSERT_TRUE(term.wait_until([&] { return term.row(5) == kPrompt; })) << term.screen_text();
    EXPECT_EQ(term.row(2), kPrompt + " R");

    term.send("A");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    EXPECT_EQ(top_rows(term, 9), (Lines{"", expected::kCannotReach, kPrompt + " R", "", expected::kCannotReach,
                                        kPrompt + " A", "", kStopped, ""}));
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// ---- the terminal is left as it was found ------------------------------------------

TEST_F(ZeltroE2E, TerminalModesAreRawWhileRunningAndRestoredAfterwards) {
    support::Terminal term(25, 80);
    start(term, {"/I"}, "/dev/null");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    EXPECT_FALSE(support::same_modes(term.modes_at_spawn(), term.modes()));
    EXPECT_EQ(term.modes().c_lflag & (ICANON | ECHO), 0U);
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
    // The terminal's own line wrap, off while the program runs, is on again.
    const std::string& out = term.output();
    ASSERT_NE(out.rfind("\x1b[?7l"), std::string::npos);
    ASSERT_NE(out.rfind("\x1b[?7h"), std::string::npos);
    EXPECT_GT(out.rfind("\x1b[?7h"), out.rfind("\x1b[?7l"));
}

// Started in the background (`zeltro 3 &`), the program leaves the terminal to the
// foreground: it stops as job control expects before touching it, and once brought to the
// foreground it starts as usual.
TEST_F(ZeltroE2E, StartedInTheBackgroundWaitsForTheForeground) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    support::SpawnOptions options{ZELTRO_BINARY, {"3"}, {"ZELTRO_PRN=" + printer}, {}, "", {}, {}, false, true};
    ASSERT_TRUE(term.spawn(options)) << term.error();
    const int stop_signal = term.wait_for_job_stop();
    EXPECT_TRUE(stop_signal == SIGTTOU || stop_signal == SIGTTIN) << "stopped by " << stop_signal;
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
    term.pump(support::Millis(50));
    EXPECT_EQ(term.output(), "");

    term.bring_to_foreground();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(0), "fatto.");
    EXPECT_NE(term.output().find("\x1b[6n"), std::string::npos); // the start-up query, in the foreground
    EXPECT_EQ(support::read_file(printer), repeat(".\r\n", 3));
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// Run straight in a new session, the program leads it: its process group is orphaned and
// the kernel does not stop it on Ctrl+Z. It goes on in raw mode as if nothing happened.
TEST_F(ZeltroE2E, CtrlZThatCannotStopTheSessionLeaderKeepsRawMode) {
    const std::string printer = scratch("printer");
    support::Terminal term(25, 80);
    start(term, {"/I"}, printer);
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    const termios running = term.modes();
    term.send("\x1a");
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
    EXPECT_TRUE(support::same_modes(running, term.modes()));
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(support::read_file(printer), ".\r\n");
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
}

// True when the terminal's own line wrap, once switched off, was switched on again.
bool autowrap_back_on(const std::string& out) {
    const std::size_t off = out.rfind("\x1b[?7l");
    return off == std::string::npos || out.rfind("\x1b[?7h") > off;
}

// A signal that comes while the program switches the terminal to raw mode still finds the
// terminal put back as it was. The terminal's output is held stopped, so the program's first
// write, right after its modes changed, waits there until the signal has been sent.
TEST_F(ZeltroE2E, SignalsDuringStartUpLeaveTheTerminalAsItWas) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        support::Terminal term(25, 80);
        support::SpawnOptions options{ZELTRO_BINARY, {"/I"}, {"ZELTRO_PRN=/dev/null"}, {}, "", {}, {}, true};
        ASSERT_TRUE(term.spawn(options)) << term.error();
        ASSERT_TRUE(term.wait_until([&] { return !support::same_modes(term.modes_at_spawn(), term.modes()); }));
        kill(term.pid(), signal_number);
        term.start_output();
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.term_signal(), signal_number);
        EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes())) << "signal " << signal_number;
        EXPECT_TRUE(autowrap_back_on(term.output())) << "signal " << signal_number;
    }
}

struct CtrlCCase {
    std::vector<std::string> args;
    std::string printer;  // empty: a scratch file, whose bytes are then checked
    std::string wait_for; // on screen before the keys are typed
    std::string keys;     // typed before Ctrl+C
    std::string wait_after_keys;
    std::string printed; // what the scratch file holds at the end
};

void PrintTo(const CtrlCCase& c, std::ostream* os) {
    *os << "args " << c.args.at(0) << " printer " << (c.printer.empty() ? "file" : c.printer);
}

class CtrlC : public ZeltroE2E, public ::testing::WithParamInterface<CtrlCCase> {};

// Ctrl+C ends the program as in a console, and the terminal is left as it was found; lines
// still in the printer channel's buffer reach the printer first.
TEST_P(CtrlC, EndsTheProgramAndRestoresTheTerminal) {
    const CtrlCCase& c = GetParam();
    const std::string printer = c.printer.empty() ? scratch("printer") : c.printer;
    support::Terminal term(25, 80);
    start(term, c.args, printer);
    ASSERT_TRUE(term.wait_for_text(c.wait_for)) << term.screen_text();
    term.send(c.keys);
    if (!c.wait_after_keys.empty()) {
        ASSERT_TRUE(term.wait_for_text(c.wait_after_keys)) << term.screen_text();
    }
    term.send("\x03");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.term_signal(), SIGINT);
    EXPECT_TRUE(support::same_modes(term.modes_at_spawn(), term.modes()));
    if (c.printer.empty()) {
        EXPECT_EQ(support::read_file(printer), c.printed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CtrlC,
    ::testing::Values(CtrlCCase{{"/I"}, "/dev/null", "Righe avanzate: 0", "", "", ""},
                      CtrlCCase{{"/I/C42"}, "", "Righe avanzate: 0", "\r\r\r", "Righe avanzate: 3", "*\r\n*\r\n*\r\n"},
                      CtrlCCase{{"5"}, "/dev/full", kPrompt, "", "", ""}));

} // namespace
