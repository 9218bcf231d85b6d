// The console, keys, signals and process life in a child process whose controlling terminal
// is a pseudo-terminal; the test plays the terminal (libvterm shows the screen).
#include "io_status.h"

#include <platform/console.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// The pseudo-terminal and the emulator both get this size. They have to agree, because the
// emulator replays the bytes that the child wrote for a window of this width and height.
constexpr int kColumns = 40;
constexpr int kRows = 10;
// A cursor position request followed directly by a device attributes request. The test searches
// the output for both as one unbroken string, so the child counts as having asked only when the
// second request has come through as well.
constexpr std::string_view kQuery = "\x1b[6n\x1b[c";

// What the terminal does: answer the start-up query (or not), then type keys.
struct TerminalScript {
    bool answer_query = true;
    int answer_delay_ms = 0;
    std::string typed_before_answer;
    // Row 5, column 1. show_on_emulator starts from the same position, so a test that relies on
    // another reported position can't use its rows unchanged.
    std::string cursor_report = "\x1b[5;1R";
    // A pause runs from the moment its key becomes the next one to send, not from the start of the
    // run.
    std::vector<std::pair<int, std::string>> keys; // (pause in ms before, bytes)
    bool controlling_terminal = true;
    // An empty string is found in any output, so by default the keys wait for nothing but the
    // answer.
    std::string wait_for_output;  // the keys (and the resize) wait until this has been written
    int resize_to_columns = 0; // when not 0, the window takes this size before the first key
    int resize_to_rows = 0;
};

struct RunResult {
    // Just one of the next two is filled in: a child that exits leaves signal at 0, and one that
    // dies from a signal leaves exit_code at -1.
    int exit_code = -1;
    int signal = 0;
    std::string terminal_output;
    std::string standard_output;
    std::string standard_error;
    termios before{};
    termios after{};
    // Rows count from 1, as on the terminal. The emulator fills them at the end of a run, and at()
    // throws for a row outside 1 to kRows.
    std::u32string row(int number) const { return rows.at(static_cast<std::size_t>(number - 1)); }
    std::vector<std::u32string> rows;
    int cursor_column = 0;
    int cursor_row = 0;
};

// Takes what is there now and never waits for more: poll with a timeout of 0 guards each read, and
// end of file or an error ends the loop just as silence does. That lets the main loop call it on
// every pass while the child is still running.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) {
            return text;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void show_on_emulator(RunResult& result) {
    // The emulator takes rows before columns, the other way round from the order of the constants
    // above.
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, "\x1b[5;1H", 6); // where the shell left the cursor (the report)
    vterm_input_write(vt, result.terminal_output.data(), result.terminal_output.size());
    for (int r = 0; r < kRows; ++r) {
        std::u32string text;
        for (int c = 0; c < kColumns; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            // An empty cell holds 0 and becomes a blank, so gaps inside a row keep their width and
            // the columns still line up.
            text.push_back(cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        // Blanks at the end are cut off, so expected rows are written without padding. The blank
        // that echo_keys_until_q writes after its last key disappears here too.
        while (!text.empty() && text.back() == U' ') {
            text.pop_back();
        }
        result.rows.push_back(text);
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    // The emulator counts from 0, the console and the tests from 1.
    result.cursor_column = cursor.col + 1;
    result.cursor_row = cursor.row + 1;
    vterm_free(vt);
}

// Runs `scenario` in a child process on a new pseudo-terminal and plays `script` against it.
RunResult run_on_terminal(const TerminalScript& script, const std::function<void()>& scenario) {
    RunResult result;
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    ::tcgetattr(slave, &result.before);
    // Standard output and error get pipes of their own, so text that the child sends there can't
    // be mistaken for terminal output. The modes were read just above, before the child could
    // change them.
    int out_pipe[2];
    int err_pipe[2];
    EXPECT_EQ(::pipe(out_pipe), 0);
    EXPECT_EQ(::pipe(err_pipe), 0);
    std::fflush(nullptr); // the child must not write out the test program's buffered output
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::setsid();
        // The call to setsid has left the child as a session leader with no controlling terminal,
        // which this request requires. Skipping the request gives a process that has no terminal
        // to open.
        if (script.controlling_terminal) {
            ::ioctl(slave, TIOCSCTTY, 0);
        }
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        scenario();
        // Reached only when a scenario returns. The child must end here, or it would go on running
        // the rest of the test program as a second copy.
        std::exit(0);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // Starts as true when no answer is wanted, because the keys and the resize are held back until
    // this is set.
    bool answered = !script.answer_query;
    bool typed_ahead = script.typed_before_answer.empty();
    bool resized = false;
    std::size_t next_key = 0;
    long next_key_at = -1;
    int status = 0;
    for (;;) {
        result.terminal_output += drain(master);
        // This stands before the answer so that, even when both are due in the same pass, the
        // typed bytes reach the child first.
        if (!typed_ahead && result.terminal_output.find(kQuery) != std::string::npos) {
            ::write(master, script.typed_before_answer.data(), script.typed_before_answer.size());
            typed_ahead = true;
        }
        // The delay counts from the start of the run, not from the query. With 800, the answer
        // goes out once the query has been seen and at least 800 ms have passed.
        if (!answered && result.terminal_output.find(kQuery) != std::string::npos &&
            elapsed_ms() >= script.answer_delay_ms) {
            // The device attributes reply follows the position report, in the order of the two
            // requests, and marks the end of the answer.
            const std::string answer = script.cursor_report + "\x1b[?62;22c";
            ::write(master, answer.data(), answer.size());
            answered = true;
        }
        const bool ready = answered && result.terminal_output.find(script.wait_for_output) != std::string::npos;
        // The resize comes before the key in the same pass, so a child that is woken by the first
        // key already finds the new size.
        if (ready && script.resize_to_columns != 0 && !resized) {
            winsize new_size{};
            new_size.ws_col = static_cast<unsigned short>(script.resize_to_columns);
            new_size.ws_row = static_cast<unsigned short>(script.resize_to_rows);
            ::ioctl(master, TIOCSWINSZ, &new_size);
            resized = true;
        }
        if (ready && next_key < script.keys.size()) {
            // A value of -1 means the next key has no time set yet. With pauses of 50 and 300, the
            // second key goes out at least 300 ms after the first was written.
            if (next_key_at < 0) {
                next_key_at = elapsed_ms() + script.keys[next_key].first;
            }
            if (elapsed_ms() >= next_key_at) {
                ::write(master, script.keys[next_key].second.data(), script.keys[next_key].second.size());
                ++next_key;
                next_key_at = -1;
            }
        }
        // The check must not block: the loop has to keep emptying the terminal, or a child with
        // much to write could stall and never end.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        // After ten seconds the child is killed, but the loop goes on so that waitpid can collect
        // it. The result then shows SIGKILL as the signal.
        if (elapsed_ms() > 10000) {
            ::kill(child, SIGKILL);
            ADD_FAILURE() << "the child did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Fetches what the child wrote between the last pass and its end, such as the sequences that
    // restore the terminal. The test's own slave descriptor is still open, so the final modes can
    // be read as well.
    result.terminal_output += drain(master);
    // The pipes are read only now, so what a scenario writes to them has to fit in a pipe's
    // buffer.
    result.standard_output = drain(out_pipe[0]);
    result.standard_error = drain(err_pipe[0]);
    ::tcgetattr(slave, &result.after);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    ::close(master);
    ::close(slave);
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    show_on_emulator(result);
    return result;
}

// Compares the four flag words and the control characters, each on its own so that a failure names
// the field. Line speeds are not compared.
void expect_same_modes(const termios& before, const termios& after) {
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(0, std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc));
}

// The settings travel through the environment, which the child inherits at the fork. A test that
// wants other values must set them before run_on_terminal; SetUp puts the usual ones back for the
// next test.
class ProcessOnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to be a writable array, because mkdtemp replaces the X characters in place.
        char name[] = "/tmp/process_pty_test.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        printer_ = dir_ + "/prn";
        ::setenv("ZELTRO_PRN", printer_.c_str(), 1);
        ::unsetenv("ESCDELAY");
        ::setenv("TERM", "xterm", 1);
    }
    void TearDown() override {
        ::unsetenv("ZELTRO_PRN");
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Call this after the run, when the child has ended. A printer file that was never created
    // reads as an empty string.
    std::string printed() const {
        std::ifstream in(printer_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string dir_;
    std::string printer_;
};

// Writes every key read (as decimal numbers, a blank after each) until one reads 'q'. After
// the 0 of an extended key, a '+' says that its second code is waiting.
void echo_keys_until_q() {
    START_UP();
    for (;;) {
        const char key = NEXT_KEY();
        // Going through unsigned char keeps codes above 127 positive: the byte 0x82 is written as
        // 130, not -126.
        CONSOLE_WRITE(static_cast<std::int32_t>(static_cast<unsigned char>(key)));
        // KEY_WAITING is asked only after a 0, so F1 comes out as "0+59 " while an ordinary key
        // has just a blank after it.
        CONSOLE_WRITE(key == 0 && KEY_WAITING() ? '+' : ' ');
        if (key == 'q') {
            END_PROCESS(0);
        }
    }
}

TEST_F(ProcessOnTerminal, OutputStartsAtTheReportedPositionAndModesComeBack) {
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE("at ");
        // The three characters of "at " fill columns 1 to 3 of row 5, so the column reads 4 and
        // the row 5.
        CONSOLE_WRITE(static_cast<std::int32_t>(CURSOR_COLUMN()));
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CURSOR_ROW()));
        // The length of 5 covers Esc, "[2J" and the bell. The Esc must show as an arrow and not
        // clear the screen, and the bell takes up no column.
        CONSOLE_WRITELN(std::string_view("\x1b[2J\x07", 5));
        CONSOLE_WRITE(static_cast<std::int32_t>(-32768));
        PRINTER_LINE('.');
        PRINTER_LINE('.');
        END_PROCESS(3);
    });
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.row(5), U"at 4,5\u2190[2J");
    EXPECT_EQ(run.row(6), U"-32768");
    EXPECT_EQ(run.cursor_row, 6);
    // "-32768" fills columns 1 to 6, which leaves the cursor in column 7.
    EXPECT_EQ(run.cursor_column, 7);
    EXPECT_EQ(printed(), ".\r\n.\r\n");
    EXPECT_EQ(run.standard_output, "");
    expect_same_modes(run.before, run.after);
    EXPECT_NE(run.terminal_output.find("\x1b[?7l"), std::string::npos);
    // Autowrap is switched off for the run, and switching it on again must be the very last five
    // bytes written.
    EXPECT_EQ(run.terminal_output.substr(run.terminal_output.size() - 5), "\x1b[?7h");
}

TEST_F(ProcessOnTerminal, KeysIncludingTypedAheadAndExtended) {
    TerminalScript script;
    script.typed_before_answer = "z";
    script.keys = {{50, "a"}, {50, "\x1bOP"}, {50, "\x1b"}, {200, "\n"}, {50, "\x1bx"},
                   {50, "\xC3\xA9"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.exit_code, 0);
    // In order: the typed-ahead z, a, F1, the lone Esc, the line feed read as Enter, Alt+x, the e
    // acute as 130, and q.
    EXPECT_EQ(run.row(5), U"122 97 0+59 27 13 0+45 130 113");
    expect_same_modes(run.before, run.after);
}

TEST_F(ProcessOnTerminal, EscDelayFromTheEnvironment) {
    ::setenv("ESCDELAY", "1500", 1);
    TerminalScript script;
    // Esc and a letter 300 ms apart: Alt+x with the longer delay (Esc, x with the usual one).
    script.keys = {{50, "\x1b"}, {300, "x"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.row(5), U"0+45 113");
}

TEST_F(ProcessOnTerminal, WindowSizeFollowsTheTerminal) {
    TerminalScript script;
    script.resize_to_columns = 30;
    script.resize_to_rows = 8;
    script.wait_for_output = "H40"; // the first width written after the cursor was placed
    script.keys = {{100, "k"}};
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_COLUMNS()));
        // The key's value doesn't matter. Waiting for it holds the child back until the window has
        // been resized.
        NEXT_KEY();
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_COLUMNS()));
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_ROWS()));
        // Column 31 would have fitted the old width of 40, so the '!' landing right after the 8
        // shows that the new width is the one checked.
        PLACE_CURSOR(31, 1); // beyond the new width: ignored
        CONSOLE_WRITE('!');
        END_PROCESS(0);
    });
    EXPECT_EQ(run.row(5), U"40,30,8!");
}

TEST_F(ProcessOnTerminal, NoPositionReportStartsOnTheLastRowAndALateOneIsSwallowed) {
    TerminalScript script;
    script.answer_delay_ms = 800; // after the layer stopped waiting
    script.cursor_report = "\x1b[1;5R"; // would read as a shifted F3 if not swallowed
    // Keys wait for the answer, so k is sent after the late report. Any leftover of that report
    // would show up in front of 107.
    script.keys = {{50, "k"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.row(kRows), U"107 113");
}

TEST_F(ProcessOnTerminal, DumbTerminalIsNotAsked) {
    ::setenv("TERM", "dumb", 1);
    TerminalScript script;
    script.answer_query = false;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE(static_cast<std::int32_t>(CURSOR_ROW()));
        END_PROCESS(0);
    });
    EXPECT_EQ(run.terminal_output.find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(run.row(kRows), U"10");
}

TEST_F(ProcessOnTerminal, CtrlCRestoresTheTerminalAndHandsOverPrinterBytes) {
    TerminalScript script;
    // The pause gives the child time to print both lines and reach NEXT_KEY before the byte for
    // Ctrl+C arrives.
    script.keys = {{200, "\x03"}};
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        PRINTER_LINE('1');
        PRINTER_LINE('2'); // still in the buffer: a file collects 256 bytes first
        CONSOLE_WRITE("waiting");
        NEXT_KEY();
        END_PROCESS(0);
    });
    // The child must die from the signal itself; an ordinary exit would leave this at 0.
    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(printed(), "1\r\n2\r\n");
    expect_same_modes(run.before, run.after);
    EXPECT_EQ(run.terminal_output.substr(run.terminal_output.size() - 5), "\x1b[?7h");
}

TEST_F(ProcessOnTerminal, PrinterThatCannotBeOpenedGivesTheReport) {
    ::setenv("ZELTRO_PRN", (dir_ + "/missing/prn").c_str(), 1);
    // The directory "missing" doesn't exist, so the printer file can't be created either.
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE("never");
        END_PROCESS(0);
    });
    EXPECT_EQ(run.exit_code, 217);
    EXPECT_EQ(run.standard_output, "An unhandled exception occurred at 0x00000000 :\n"
                                   "File not found\n"
                                   "  $00000000\n"
                                   "\n");
    expect_same_modes(run.before, run.after);
}

TEST_F(ProcessOnTerminal, StatusLeftSetAfterAConsoleWriteEndsTheProcess) {
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        set_io_status(152);
        // The status set beforehand makes this write end the run: row 5 stays empty and the exit
        // code is 217, not the 0 asked for below.
        CONSOLE_WRITE("skipped");
        END_PROCESS(0);
    });
    EXPECT_EQ(run.exit_code, 217);
    EXPECT_EQ(run.standard_output, "An unhandled exception occurred at 0x00000000 :\n"
                                   "Unknown Run-Time error : 152\n"
                                   "  $00000000\n"
                                   "\n");
    EXPECT_EQ(run.row(5), U"");
}

TEST_F(ProcessOnTerminal, NoControllingTerminal) {
    TerminalScript script;
    // With no terminal there is no query to wait for, so the script only waits for the child to
    // end.
    script.controlling_terminal = false;
    script.answer_query = false;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        END_PROCESS(0);
    });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_error, "No way to get the console handle\n");
    EXPECT_EQ(run.standard_output, "");
}

TEST_F(ProcessOnTerminal, AskingForAKeyWithoutATerminalIsNoKey) {
    TerminalScript script;
    script.controlling_terminal = false;
    script.answer_query = false;
    const RunResult run = run_on_terminal(script, [] {
        const bool waiting = KEY_WAITING();
        // The codes 5 and 6 differ from the 1 that START_UP gives without a terminal, so the
        // result also shows that the process wasn't ended on the way.
        std::exit(waiting ? 5 : 6); // a library program goes on
    });
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.standard_error, "");
}

TEST_F(ProcessOnTerminal, LibraryProgramWithoutStartUpIsRestoredAtExit) {
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        // With no START_UP, this first write has to set up the terminal itself, including the
        // position query: the text lands on the reported row 5.
        CONSOLE_WRITE("library");
        std::exit(4); // returning from main
    });
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.row(5), U"library");
    expect_same_modes(run.before, run.after);
}

} // namespace
} // namespace platform
