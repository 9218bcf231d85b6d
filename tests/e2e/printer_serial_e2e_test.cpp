// Printers on a serial line, played by pseudo-terminal pairs: the slave is the line named in
// ZELTRO_PRN, the test reads and writes the master as the printer does. The printer gets the
// exact bytes whatever the line did to line ends before, nothing is echoed back to it, the
// line's settings are the same after every way out as before, a name's settings hold during
// the run only, flow control and hang-ups lose and double nothing. Each case prints the
// line's settings before, during and after (stty -g).
#include <gtest/gtest.h>

#include <support/serial_line.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using expected::kInvio;
using expected::repeat;

const std::string kPrompt = "Annulla, Riprova  [A,R]";
const std::string kReportStart = "An unhandled exception occurred at 0x00000000 :\n";
const std::string kReportEnd = "  $00000000\n\n";

std::string report(const std::string& message) { return kReportStart + message + "\n" + kReportEnd; }

class SerialLine : public ::testing::Test {
protected:
    void start(support::Terminal& term, const std::vector<std::string>& args, const std::string& printer,
               std::vector<std::string> env = {}, bool background = false) {
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = args;
        options.env = std::move(env);
        options.env.push_back("ZELTRO_PRN=" + printer);
        options.stdout_path = dir_.path("stdout");
        options.stderr_path = dir_.path("stderr");
        options.background_job = background;
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    // Reads the line until the command ends.
    static void read_until_exit(support::Terminal& term, support::SerialLine& line) {
        term.wait_until(
            [&] {
                line.read_some();
                return term.exited();
            },
            20s);
        line.read_some();
    }

    // Ends an interactive run with Esc: the printer has `lines` lines, and the line is as it
    // was found.
    static void end_with_esc(support::Terminal& term, support::SerialLine& line, std::size_t lines,
                             const termios& before, const std::string& stty_before) {
        term.send("\x1b");
        read_until_exit(term, line);
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(line.got(), repeat(".\r\n", lines));
        EXPECT_TRUE(support::same_modes(line.modes(), before));
        EXPECT_EQ(line.stty(), stty_before);
    }

    std::string standard_output() const { return support::read_file(dir_.path("stdout")); }
    std::string standard_error() const { return support::read_file(dir_.path("stderr")); }

    support::TempDir dir_{"serial_e2e"};
};

// ---- exact bytes, nothing echoed -------------------------------------------------------

// A new terminal device turns LF into CR LF (ONLCR); a line set up for another program may
// turn CR into LF (OCRNL) as well. The printer gets the mark, 13 and 10 all the same.
TEST_F(SerialLine, ThePrinterGetsExactlyTheMarkCrLfWhateverTheLineDidToLineEnds) {
    struct Case {
        const char* what;
        tcflag_t set;
        tcflag_t cleared;
    };
    for (const Case& c :
         {Case{"the kernel's default modes", 0, 0}, Case{"ocrnl", OCRNL, 0}, Case{"ocrnl -onlcr", OCRNL, ONLCR}}) {
        SCOPED_TRACE(c.what);
        support::SerialLine line;
        ASSERT_TRUE(line.ok());
        termios modes = line.modes();
        modes.c_oflag = (modes.c_oflag | c.set) & ~c.cleared;
        line.set_modes(modes);
        const termios before = line.modes();
        const std::string stty_before = line.stty();
        // The printer holds the run with XOFF until the line's settings during it are read.
        line.say("\x13");
        support::Terminal term(25, 80);
        start(term, {"3/C42"}, line.name(), {"ZELTRO_TEST_STALL_MS=10000"});
        ASSERT_TRUE(term.wait_until([&] { return support::is_raw(line.modes()); })) << line.stty();
        const std::string stty_during = line.stty();
        line.say("\x11");
        read_until_exit(term, line);
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0) << standard_error();
        EXPECT_EQ(line.got(), repeat("*\r\n", 3));
        EXPECT_TRUE(support::same_modes(line.modes(), before));
        EXPECT_EQ(line.stty(), stty_before);
        support::serial_figures(c.what, stty_before, stty_during, line.stty(), line.got());
    }
}

// An ESC/POS status report and XOFF/XON from the printer while the command waits for a key:
// read and dropped, never echoed back; the line is raw meanwhile and as found after.
TEST_F(SerialLine, WhatThePrinterSendsIsNotEchoedBack) {
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const termios before = line.modes();
    const std::string stty_before = line.stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, line.name());
    ASSERT_TRUE(term.wait_for_text(kInvio)) << term.screen_text();
    EXPECT_TRUE(support::is_raw(line.modes()));
    const std::string stty_during = line.stty();
    line.say(std::string("\x14\x00\x00\x0f\x13\x11", 6));
    std::this_thread::sleep_for(100ms);
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line.read_some().size() >= 3; })) << line.got();
    line.say(std::string("\x14\x00\x00\x0f", 4));
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line.read_some().size() >= 6; })) << line.got();
    end_with_esc(term, line, 2, before, stty_before);
    support::serial_figures("status bytes while waiting for keys", stty_before, stty_during, line.stty(), line.got());
}

// ---- the line's settings on every way out ----------------------------------------------

TEST_F(SerialLine, TheLinesSettingsComeBackAfterAnErrorExitAndTheSignals) {
    struct Case {
        const char* what;
        const char* args;
        const char* keys; // typed once the command waits for a key
        int signal_number;
    };
    for (const Case& c : {Case{"unknown option", "/X", nullptr, 0}, Case{"Ctrl+C", "/I", "\x03", 0},
                          Case{"SIGTERM", "/I", nullptr, SIGTERM}, Case{"SIGHUP", "/I", nullptr, SIGHUP}}) {
        SCOPED_TRACE(c.what);
        support::SerialLine line;
        ASSERT_TRUE(line.ok());
        const termios before = line.modes();
        const std::string stty_before = line.stty();
        support::Terminal term(25, 80);
        start(term, {c.args}, line.name());
        std::string stty_during = "(ended at once)";
        if (c.keys != nullptr || c.signal_number != 0) {
            ASSERT_TRUE(term.wait_for_text(kInvio)) << term.screen_text();
            term.send("\r");
            ASSERT_TRUE(term.wait_until([&] { return line.read_some().size() >= 3; })) << line.got();
            EXPECT_TRUE(support::is_raw(line.modes()));
            stty_during = line.stty();
            if (c.keys != nullptr) term.send(c.keys);
            if (c.signal_number != 0) term.signal(c.signal_number);
        }
        read_until_exit(term, line);
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        if (c.keys == nullptr && c.signal_number == 0) {
            EXPECT_EQ(term.exit_code(), 1);
        }
        if (c.signal_number != 0) {
            EXPECT_EQ(term.term_signal(), c.signal_number);
        }
        EXPECT_TRUE(support::same_modes(line.modes(), before));
        EXPECT_EQ(line.stty(), stty_before);
        support::serial_figures(c.what, stty_before, stty_during, line.stty(), line.got());
    }
}

// Ctrl+Z in a shell with job control: while the command is stopped the line is as found;
// continued, it is raw again and the next line goes out exactly.
TEST_F(SerialLine, WhileStoppedTheLineIsAsFound) {
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const termios before = line.modes();
    const std::string stty_before = line.stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, line.name(), {}, true);
    // Started in the background, the command stops until it has the terminal.
    ASSERT_EQ(term.wait_for_job_stop(), SIGTTOU) << term.screen_text();
    term.bring_to_foreground();
    ASSERT_TRUE(term.wait_for_text(kInvio)) << term.screen_text();
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line.read_some().size() >= 3; })) << line.got();
    const std::string stty_during = line.stty();
    EXPECT_TRUE(support::is_raw(line.modes()));
    term.send("\x1a");
    ASSERT_EQ(term.wait_for_job_stop(), SIGTSTP) << term.screen_text();
    EXPECT_TRUE(support::same_modes(line.modes(), before));
    const std::string stty_stopped = line.stty();
    EXPECT_EQ(stty_stopped, stty_before);
    term.bring_to_foreground();
    ASSERT_TRUE(term.wait_until([&] { return support::is_raw(line.modes()); })) << line.stty();
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line.read_some().size() >= 6; })) << line.got();
    end_with_esc(term, line, 2, before, stty_before);
    support::serial_figures("Ctrl+Z and fg", stty_before, stty_during + " (stopped: " + stty_stopped + ")", line.stty(),
                            line.got());
}

// serial:PATH?... sets the speed, framing and flow control for the run only.
TEST_F(SerialLine, TheNamesSettingsHoldDuringTheRunOnly) {
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const termios before = line.modes();
    const std::string stty_before = line.stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, "serial:" + line.name() + "?baud=1200+bits=7+parity=even&stop=2+flow=none");
    ASSERT_TRUE(term.wait_for_text(kInvio)) << term.screen_text() << standard_error();
    const termios during = line.modes();
    const std::string stty_during = line.stty();
    EXPECT_EQ(cfgetospeed(&during), B1200);
    EXPECT_EQ(cfgetispeed(&during), B1200);
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told (the kernel's pty
    // driver): the stop bits are the framing it holds.
    EXPECT_EQ(during.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0U);
    EXPECT_TRUE(support::is_raw(during));
    term.send("\r\x1b");
    read_until_exit(term, line);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(line.got(), ".\r\n");
    EXPECT_TRUE(support::same_modes(line.modes(), before));
    const termios after = line.modes();
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(line.stty(), stty_before);
    support::serial_figures("serial:...?baud=1200+bits=7+parity=even&stop=2+flow=none", stty_before, stty_during,
                            line.stty(), line.got());
}

// ---- flow control and a printer that reads nothing --------------------------------------

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Answers every prompt with R, the one shown already included, until the command ends,
// reading the line meanwhile. Returns the number of prompts answered.
int retry_until_exit(support::Terminal& term, support::SerialLine& line) {
    int answered = 0;
    while (!term.exited()) {
        const auto prompts = [&] { return count_of(term.output(), kPrompt); };
        if (!term.wait_until(
                [&] {
                    line.read_some();
                    return term.exited() || prompts() > static_cast<std::size_t>(answered);
                },
                30s)) {
            break;
        }
        if (prompts() > static_cast<std::size_t>(answered)) {
            ++answered;
            term.send("r");
        }
    }
    line.read_some();
    return answered;
}

// The printer says XOFF for longer than the bound (the test build's 400 ms standing for the
// 10 s): the prompt; XON and R: every line once.
TEST_F(SerialLine, XoffLongerThanTheBoundGivesThePromptAndXonRetryFeedsEveryLineOnce) {
    constexpr int kLines = 300;
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const std::string stty_before = line.stty();
    line.say("\x13");
    support::Terminal term(25, 80);
    start(term, {std::to_string(kLines) + "/C43"}, line.name(), {"ZELTRO_TEST_STALL_MS=400"});
    ASSERT_TRUE(term.wait_for_text(kPrompt, 5s)) << term.screen_text();
    EXPECT_EQ(line.read_some(), "");
    const std::string stty_during = line.stty();
    std::this_thread::sleep_for(200ms);
    line.say("\x11");
    const int prompts = retry_until_exit(term, line); // R at the prompt shown, and at any later one
    read_until_exit(term, line);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << standard_error();
    EXPECT_TRUE(term.wait_for_text("fatto.", 0ms)) << term.screen_text();
    EXPECT_EQ(line.got(), repeat("+\r\n", kLines));
    EXPECT_EQ(line.stty(), stty_before);
    std::cout << "[ figures  ] XOFF: " << prompts << " prompt(s), " << line.got().size() / 3 << " lines\n";
    support::serial_figures("XOFF, prompt, XON, R", stty_before, stty_during, line.stty(), line.got());
}

// The same with the command's own bound, as the owner of such a printer meets it: XOFF for
// 12 s gives the prompt once the line has taken nothing for 10 s; XON and R, every line once.
TEST_F(SerialLine, XoffForTwelveSecondsGivesThePromptAfterTenAndRetryFeedsEveryLineOnce) {
    constexpr int kLines = 20;
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const std::string stty_before = line.stty();
    line.say("\x13");
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_BINARY;
    options.args = {std::to_string(kLines) + "/C47"};
    options.env = {"ZELTRO_PRN=" + line.name()};
    options.stderr_path = dir_.path("stderr");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_text(kPrompt, 20s)) << term.screen_text();
    const auto prompt_after = std::chrono::steady_clock::now() - started;
    EXPECT_GE(prompt_after, 10s);
    EXPECT_EQ(line.read_some(), "");
    const std::string stty_during = line.stty();
    std::this_thread::sleep_until(started + 12s);
    line.say("\x11");
    const int prompts = retry_until_exit(term, line);
    read_until_exit(term, line);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << standard_error();
    EXPECT_TRUE(term.wait_for_text("fatto.", 0ms)) << term.screen_text();
    EXPECT_EQ(line.got(), repeat("/\r\n", kLines));
    EXPECT_EQ(line.stty(), stty_before);
    std::cout << "[ figures  ] XOFF 12 s: the prompt after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(prompt_after).count() << " ms, " << prompts
              << " prompt(s), " << line.got().size() / 3 << " lines\n";
    support::serial_figures("XOFF 12 s, prompt, XON, R", stty_before, stty_during, line.stty(), line.got());
}

// A printer that reads nothing: the prompt once the line takes nothing more; read and
// retried, every line once.
TEST_F(SerialLine, APrinterThatReadsNothingGivesThePromptAndRetryFeedsEveryLineOnce) {
    constexpr int kLines = 32767;
    support::SerialLine line;
    ASSERT_TRUE(line.ok());
    const std::string stty_before = line.stty();
    support::Terminal term(25, 80);
    start(term, {std::to_string(kLines) + "/C44"}, line.name(), {"ZELTRO_TEST_STALL_MS=300"});
    ASSERT_TRUE(term.wait_for_text(kPrompt, 10s)) << term.screen_text();
    const std::string stty_during = line.stty();
    const int prompts = retry_until_exit(term, line);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << standard_error();
    EXPECT_EQ(line.got().size(), 3U * kLines);
    EXPECT_EQ(line.got(), repeat(",\r\n", kLines));
    EXPECT_EQ(line.stty(), stty_before);
    std::cout << "[ figures  ] reads nothing: " << prompts << " prompt(s), " << line.got().size() / 3 << " lines\n";
    support::serial_figures("a printer that reads nothing until the prompt", stty_before, stty_during, line.stty(),
                            line.got());
}

// ---- hang-ups ------------------------------------------------------------------------------

// The adapter unplugged and plugged in again under the same name (a /dev/serial/by-id link):
// the line fed meanwhile is refused; after R, the next line opens the name again (the prompt
// once more while the adapter is away) and goes out on the new line.
TEST_F(SerialLine, AHangUpRefusesTheLineAndRetryOpensTheNameAgain) {
    auto first = std::make_unique<support::SerialLine>();
    ASSERT_TRUE(first->ok());
    const std::string link = dir_.path("by-id-printer");
    ASSERT_EQ(symlink(first->name().c_str(), link.c_str()), 0);
    const std::string first_before = first->stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, link);
    ASSERT_TRUE(term.wait_for_text(kInvio)) << term.screen_text();
    term.send("\r\r");
    ASSERT_TRUE(term.wait_until([&] { return first->read_some().size() >= 6; })) << first->got();
    const std::string first_during = first->stty();
    const std::string on_first = first->got();
    first->hang_up();
    ASSERT_EQ(unlink(link.c_str()), 0); // unplugged: the by-id link goes with the device
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
    // R while the adapter is still away: the name cannot be opened, the prompt again.
    term.send("r\r"); // in interactive mode R goes back to the wait for Enter
    ASSERT_TRUE(term.wait_until([&] { return count_of(term.output(), kPrompt) == 2; })) << term.screen_text();
    support::SerialLine second;
    ASSERT_TRUE(second.ok());
    const termios second_before = second.modes();
    const std::string second_stty_before = second.stty();
    ASSERT_EQ(symlink(second.name().c_str(), link.c_str()), 0);
    term.send("r\r");
    ASSERT_TRUE(term.wait_until([&] { return second.read_some().size() >= 3; })) << second.got();
    const std::string second_during = second.stty();
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return second.read_some().size() >= 6; })) << second.got();
    term.send("\x1b");
    read_until_exit(term, second);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(on_first, repeat(".\r\n", 2));
    EXPECT_EQ(second.got(), repeat(".\r\n", 2));
    EXPECT_TRUE(term.wait_for_text("Righe avanzate: 4", 0ms)) << term.screen_text();
    EXPECT_EQ(count_of(term.output(), kPrompt), 2U);
    EXPECT_TRUE(support::same_modes(second.modes(), second_before));
    EXPECT_EQ(second.stty(), second_stty_before);
    support::serial_figures("hang-up: the first line", first_before, first_during, "(hung up)", on_first);
    support::serial_figures("hang-up: the line the name then points at", second_stty_before, second_during,
                            second.stty(), second.got());
}

// A counted run: the printer stops reading, the prompt comes; the test reads what the first
// line holds and unplugs it, the name then points at a new line, R: the rest of the run goes
// out there, every line once.
TEST_F(SerialLine, ACountedRunGoesOnOnTheNewLineAfterAHangUpWithEveryLineOnce) {
    constexpr int kLines = 32767;
    auto first = std::make_unique<support::SerialLine>();
    ASSERT_TRUE(first->ok());
    const std::string link = dir_.path("by-id-printer");
    ASSERT_EQ(symlink(first->name().c_str(), link.c_str()), 0);
    support::Terminal term(25, 80);
    start(term, {std::to_string(kLines) + "/C45"}, link, {"ZELTRO_TEST_STALL_MS=300"});
    ASSERT_TRUE(term.wait_for_text(kPrompt, 10s)) << term.screen_text();
    term.wait_until([&] { return first->read_some().size() % 3 == 0 && first->read_some().size() > 0; }, 1000ms);
    term.pump(100ms);
    const std::string on_first = first->read_some();
    first->hang_up();
    support::SerialLine second;
    ASSERT_TRUE(second.ok());
    const std::string second_before = second.stty();
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink(second.name().c_str(), link.c_str()), 0);
    const int prompts = retry_until_exit(term, second);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << standard_error();
    EXPECT_EQ(on_first + second.got(), repeat("-\r\n", kLines));
    EXPECT_EQ(second.stty(), second_before);
    std::cout << "[ figures  ] counted run, hang-up: " << on_first.size() / 3 << " lines on the first line, "
              << second.got().size() / 3 << " on the second, " << prompts << " prompt(s)\n";
}

// ---- names that are no printer here ------------------------------------------------------

TEST_F(SerialLine, AMissingDeviceNodeIsNeverCreated) {
    const std::string missing = "/dev/ttyUSB-zeltro-test-missing";
    ASSERT_NE(access(missing.c_str(), F_OK), 0) << missing << " exists";
    support::Terminal term(25, 80);
    start(term, {"3"}, missing);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    const bool created = access(missing.c_str(), F_OK) == 0;
    if (created) unlink(missing.c_str());
    EXPECT_FALSE(created);
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("File not found"));
    EXPECT_NE(standard_error().find(missing + " (from ZELTRO_PRN): does not exist; check the path"), std::string::npos)
        << standard_error();
}

// Names a Windows or CUPS user types: "Invalid filename", a hint with the Linux form, and no
// file in the current folder. A plain relative name is a file, as ever.
TEST_F(SerialLine, NamesOfOtherSystemsAreRefusedWithTheLinuxForm) {
    const std::string folder = dir_.path("cwd");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string not_a_line = dir_.path("plain-file");
    std::fclose(std::fopen(not_a_line.c_str(), "w"));
    struct Case {
        std::string name;
        std::string note; // in the line on standard error
    };
    const std::string linux_form = "write the Linux name of the device, as /dev/ttyS0 for COM1 or "
                                   "serial:/dev/ttyS0?baud=9600 to set the line's speed too";
    const std::string serial_form = "write it as serial:PATH?baud=N+bits=7|8+parity=none|even|odd+stop=1|2+"
                                    "flow=none|xonxoff|rtscts|dtrdsr";
    const Case cases[] = {
        {"COM1", "a Windows device name; on Linux the port is /dev/ttyS0 (a USB serial adapter is /dev/ttyUSB0); " +
                     linux_form},
        {"com3", "on Linux the port is /dev/ttyS2"},
        {"LPT1", "on Linux the port is /dev/lp0"},
        {"PRN", "on Linux the port is /dev/lp0"},
        {"AUX", "on Linux the port is /dev/ttyS0"},
        {"COM1:9600,n,8,1", "on Linux the port is /dev/ttyS0"},
        {"lpd:raw", "no printer name here begins with lpd:; write it as a path"},
        {"http://printer.lan/ipp/print", "no printer name here begins with http:"},
        {"serial:/dev/ttyS0?baud=12", "not a serial line's path and settings; " + serial_form},
        {"serial:/dev/ttyS0?speed=9600", serial_form},
        {"serial:" + not_a_line, "not a serial line (a terminal device); check the path"},
        {"serial:/dev/ttyUSB-zeltro-test-missing?baud=9600", "does not exist; check the path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::Terminal term(25, 80);
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = {"2"};
        options.env = {"ZELTRO_PRN=" + c.name};
        options.cwd = folder;
        options.stdout_path = dir_.path("stdout");
        options.stderr_path = dir_.path("stderr");
        ASSERT_TRUE(term.spawn(options)) << term.error();
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        const bool missing_device = c.name.find("missing") != std::string::npos;
        EXPECT_EQ(standard_output(), report(missing_device ? "File not found" : "Invalid filename"));
        EXPECT_NE(standard_error().find(c.note), std::string::npos) << standard_error();
        DIR* listing = opendir(folder.c_str());
        int entries = 0;
        while (readdir(listing) != nullptr) ++entries;
        closedir(listing);
        EXPECT_EQ(entries, 2) << "a file was made in the current folder";
    }
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_TEST_PRINTERS_BINARY;
    options.args = {"2/C65"};
    options.env = {"ZELTRO_PRN=feed.out"};
    options.cwd = folder;
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(support::read_file(folder + "/feed.out"), repeat("A\r\n", 2));
}

} // namespace
