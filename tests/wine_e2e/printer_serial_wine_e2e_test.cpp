// A printer on a serial port under Wine: the prefix's dosdevices/com5 links to the slave of
// a pseudo-terminal pair, the test reads the master as the printer does. COM5 gets the exact
// bytes, and the settings of COM5:1200,n,8,1 hold on the line during the run; the speed and
// framing are the line's own again after it.
#include <gtest/gtest.h>

#include <support/serial_line.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using expected::kInvio;
using expected::repeat;

// Runs the test program under Wine with a printer name that leads to COM5, and checks both the
// bytes and the line settings at the printer's end. Two pseudo-terminals are in play: keys and
// screen text pass through the Terminal, printed bytes through line_. The interactive tests read
// the line's modes before the start, while the program waits for a key, and after its exit. The
// tests share one link in one Wine prefix, so two of them must not run at the same time.
const support::Millis kWineWait{30000};
const std::string kCom5 = std::string(ZELTRO_WINE_PREFIX) + "/dosdevices/com5";

class WineSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line_.ok());
        // symlink() fails when the name already exists, so a link left by an interrupted run has
        // to go first.
        unlink(kCom5.c_str());
        ASSERT_EQ(symlink(line_.name().c_str(), kCom5.c_str()), 0);
    }
    void TearDown() override { unlink(kCom5.c_str()); }

    // The Wine runner is what gets executed; the program under test is its first argument and args
    // follow. Standard output goes to a file, so text the tests await on the screen has to reach
    // the terminal by another way.
    void start(support::Terminal& term, const std::vector<std::string>& args, const std::string& printer) {
        std::vector<std::string> wine_args{ZELTRO_TEST_EXE};
        wine_args.insert(wine_args.end(), args.begin(), args.end());
        support::SpawnOptions options;
        options.program = ZELTRO_WINE_RUN;
        options.args = wine_args;
        options.env = {"ZELTRO_TEST_STALL_MS=10000", "ZELTRO_TEST_CONNECT_MS=10000", "ZELTRO_PRN=" + printer};
        options.stdout_path = dir_.path("stdout");
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    // Draining the line inside the condition keeps its buffer from filling up and blocking the
    // program before it can exit. A timeout is not reported here; callers assert wait_for_exit()
    // afterwards.
    void read_until_exit(support::Terminal& term) {
        term.wait_until(
            [&] {
                line_.read_some();
                return term.exited();
            },
            kWineWait);
        // Picks up bytes that were written between the last check and the exit.
        line_.read_some();
    }

    // Built anew for each test, so the settings start fresh. The slave it keeps open lets modes()
    // be read after the program has closed the port.
    support::SerialLine line_;
    support::TempDir dir_{"wine_serial"};
};

TEST_F(WineSerial, AComPortGetsExactlyTheLines) {
    const std::string before = line_.stty();
    support::Terminal term(25, 80);
    start(term, {"3/C42"}, "COM5");
    read_until_exit(term);
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << support::read_file(dir_.path("stdout"));
    // The whole string is compared, so an extra byte fails as well as a missing one.
    EXPECT_EQ(line_.got(), repeat("*\r\n", 3));
    const termios after = line_.modes();
    // This printer name carries no settings, so the speed must still be the one a new Linux
    // pseudo-terminal starts with.
    EXPECT_EQ(cfgetospeed(&after), B38400);
    support::serial_figures("COM5 under Wine", before, "(the run is too short to read)", line_.stty(), line_.got());
}

TEST_F(WineSerial, TheModeCommandsSettingsHoldDuringTheRun) {
    for (const char* name : {"COM5:1200,n,8,1", "COM5:1200,n,8,2"}) {
        SCOPED_TRACE(name);
        const termios before = line_.modes();
        const std::string stty_before = line_.stty();
        support::Terminal term(25, 80);
        start(term, {"/I"}, name);
        ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
        term.wait_for_quiet();
        const termios during = line_.modes();
        const std::string stty_during = line_.stty();
        EXPECT_EQ(cfgetospeed(&during), B1200);
        const bool two_stop_bits = std::string(name).back() == '2';
        EXPECT_EQ((during.c_cflag & CSTOPB) != 0, two_stop_bits);
        // With output processing on, the line could turn ".\r\n" into ".\r\r\n" on its way to the
        // printer.
        EXPECT_EQ(during.c_oflag & OPOST, 0U);
        // line_ serves both rounds and got() is never emptied, so the second round starts with the
        // first one's bytes. The check after Enter counts from this mark: with 3 bytes already
        // there, it waits for 6.
        const std::size_t fed_before = line_.read_some().size();
        term.send("\r");
        ASSERT_TRUE(term.wait_until([&] { return line_.read_some().size() >= fed_before + 3; })) << term.screen_text();
        term.send("\x1b");
        read_until_exit(term);
        ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        EXPECT_EQ(line_.got().substr(fed_before), ".\r\n");
        const termios after = line_.modes();
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
        EXPECT_EQ(after.c_cflag & CSTOPB, before.c_cflag & CSTOPB);
        support::serial_figures(name, stty_before, stty_during, line_.stty(), line_.got().substr(fed_before));
    }
}

TEST_F(WineSerial, TheSerialFormWorksOnWindowsToo) {
    const std::string stty_before = line_.stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, "serial:COM5?baud=1200");
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    const termios during = line_.modes();
    const std::string stty_during = line_.stty();
    EXPECT_EQ(cfgetospeed(&during), B1200);
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line_.read_some().size() >= 3; })) << term.screen_text();
    term.send("\x1b");
    read_until_exit(term);
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(line_.got(), ".\r\n");
    const termios after = line_.modes();
    EXPECT_EQ(cfgetospeed(&after), B38400);
    support::serial_figures("serial:COM5?baud=1200 under Wine", stty_before, stty_during, line_.stty(), line_.got());
}

// Ctrl+C (a console control event) ends the program; the port's speed is its own again.
TEST_F(WineSerial, CtrlCPutsThePortsSettingsBack) {
    const termios before = line_.modes();
    const std::string stty_before = line_.stty();
    support::Terminal term(25, 80);
    start(term, {"/I"}, "serial:COM5?baud=1200+stop=2");
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    const std::string stty_during = line_.stty();
    const termios during = line_.modes();
    EXPECT_EQ(cfgetospeed(&during), B1200);
    term.send("\r");
    ASSERT_TRUE(term.wait_until([&] { return line_.read_some().size() >= 3; })) << term.screen_text();
    // Sent as a typed byte, not through signal(), so it takes the keyboard's path to the program.
    term.send("\x03");
    read_until_exit(term);
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    const termios after = line_.modes();
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_cflag & CSTOPB, before.c_cflag & CSTOPB);
    EXPECT_EQ(line_.got(), ".\r\n");
    support::serial_figures("serial:COM5?baud=1200+stop=2 under Wine, Ctrl+C", stty_before, stty_during, line_.stty(),
                            line_.got());
}

} // namespace
