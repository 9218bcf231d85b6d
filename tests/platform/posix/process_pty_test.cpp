// The console, keys, signals and process life in a child process whose controlling terminal
// is a pseudo-terminal; the test plays the terminal (the emulator shows the screen).
#include "common/io_status.h"

#include <platform/console.h>
#include <platform/keys.h>
#include <platform/printer.h>
#include <platform/process.h>
#include <platform/screen.h>

#include <support/temp_dir.h>
#include <support/terminal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// Runs each scenario in a child process on a 40 by 10 pseudo-terminal while the parent acts as the
// terminal. A TerminalScript says when the start-up query is answered, which keys are typed and
// whether the window is resized; run_on_terminal plays it until the child exits or its time is up,
// then fills a RunResult with the exit state, output, screen and terminal modes. The checks run in
// the parent on that result. The fixture sets the environment first, so a test that needs other
// values must change them before it starts the child.
constexpr int kColumns = 40;
constexpr int kRows = 10;
// Asks for the cursor position (6n), then for the device attributes (c). The script acts only once
// the whole string has been written.
constexpr std::string_view kQuery = "\x1b[6n\x1b[c";
constexpr support::Millis kChildTime{10000};
constexpr support::Millis kStep{2};

// What the terminal does: answer the start-up query (or not), then type keys.
struct TerminalScript {
    bool answer_query = true;
    // Counted from the start of the child, not from the query.
    int answer_delay_ms = 0;
    std::string typed_before_answer;
    // Row 5, column 1, which matches where run_on_terminal puts the emulator's cursor.
    std::string cursor_report = "\x1b[5;1R";
    std::vector<std::pair<int, std::string>> keys; // (pause in ms before, bytes)
    bool controlling_terminal = true;
    std::string wait_for_output; // the keys (and the resize) wait until this has been written
    int resize_to_columns = 0;   // when not 0, the window takes this size before the first key
    int resize_to_rows = 0;
};

struct RunResult {
    int exit_code = -1;
    int signal = 0;
    std::string terminal_output;
    std::string standard_output;
    std::string standard_error;
    termios before{};
    termios after{};
    // Rows count from 1 as on the console. Row 0 or one past the screen makes at() throw instead
    // of reading outside the vector.
    std::string row(int number) const { return rows.at(static_cast<std::size_t>(number - 1)); }
    std::vector<std::string> rows;
    int cursor_column = 0;
    int cursor_row = 0;
};

// Runs `scenario` in a child process on a new pseudo-terminal and plays `script` against it.
// Files in `dir` take the child's standard output and error.
RunResult run_on_terminal(const support::TempDir& dir, const TerminalScript& script,
                          const std::function<void()>& scenario) {
    RunResult result;
    support::Terminal term(kRows, kColumns);
    term.set_answer_queries(false); // the script answers
    term.feed("\x1b[5;1H");         // where the shell left the cursor (the report)
    support::SpawnOptions options;
    options.stdout_path = dir.path("stdout");
    options.stderr_path = dir.path("stderr");
    options.controlling_terminal = script.controlling_terminal;
    // An ASSERT cannot be used here because it returns without a value, and this function returns
    // a RunResult.
    EXPECT_TRUE(term.run(scenario, options)) << term.error();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // With no answer wanted this starts out true; otherwise the keys would wait for an answer that
    // is not sent.
    bool answered = !script.answer_query;
    bool typed_ahead = script.typed_before_answer.empty();
    bool resized = false;
    std::size_t next_key = 0;
    // -1 means that no pause is running; otherwise the time, in ms since the start, at which the
    // next key is due.
    long next_key_at = -1;
    while (!term.exited()) {
        term.pump(kStep);
        // Searches all the output so far, so a query that arrives in pieces is still found.
        const bool asked = term.output().find(kQuery) != std::string::npos;
        // Stands before the answer, so that the typed-ahead bytes reach the child ahead of the
        // cursor report even when both go out in the same turn.
        if (!typed_ahead && asked) {
            term.send(script.typed_before_answer);
            typed_ahead = true;
        }
        if (!answered && asked && elapsed_ms() >= script.answer_delay_ms) {
            // The second sequence answers the device attributes half of the query.
            term.send(script.cursor_report + "\x1b[?62;22c");
            answered = true;
        }
        const bool ready = answered && term.output().find(script.wait_for_output) != std::string::npos;
        // Handled before the keys, so the first key is not sent while the window still has its old
        // size.
        if (ready && script.resize_to_columns != 0 && !resized) {
            term.resize(script.resize_to_rows, script.resize_to_columns);
            resized = true;
        }
        if (ready && next_key < script.keys.size()) {
            if (next_key_at < 0) {
                // A pause starts only when the previous key is gone: with a 50 ms pause first seen
                // at 120 ms, the key goes out at 170 ms or a little later.
                next_key_at = elapsed_ms() + script.keys[next_key].first;
            }
            if (elapsed_ms() >= next_key_at) {
                term.send(script.keys[next_key].second);
                ++next_key;
                next_key_at = -1;
            }
        }
        if (elapsed_ms() > kChildTime.count()) {
            ADD_FAILURE() << "the child did not end";
            break; // the terminal kills it
        }
    }
    result.exit_code = term.exit_code();
    result.signal = term.term_signal();
    result.terminal_output = term.output();
    result.standard_output = support::read_file(options.stdout_path);
    result.standard_error = support::read_file(options.stderr_path);
    result.before = term.modes_at_spawn();
    result.after = term.modes();
    result.rows = term.screen();
    // The emulator counts from 0, the console from 1.
    result.cursor_column = term.cursor().col + 1;
    result.cursor_row = term.cursor().row + 1;
    return result;
}

class ProcessOnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        printer_ = dir_.path("prn");
        ::setenv("ZELTRO_PRN", printer_.c_str(), 1);
        ::unsetenv("ESCDELAY");
        ::setenv("TERM", "xterm", 1);
    }
    // ESCDELAY and TERM need no reset here, since SetUp sets both afresh for the next test.
    void TearDown() override { ::unsetenv("ZELTRO_PRN"); }
    RunResult run_on_terminal(const TerminalScript& script, const std::function<void()>& scenario) const {
        // The qualifier is needed: the member hides the free function of the same name.
        return platform::run_on_terminal(dir_, script, scenario);
    }
    std::string printed() const { return support::read_file(printer_); }
    support::TempDir dir_{"process_pty_test"};
    std::string printer_;
};

// Writes every key read (as decimal numbers, a blank after each) until one reads 'q'. After
// the 0 of an extended key, a '+' says that its second code is waiting.
void echo_keys_until_q() {
    START_UP();
    for (;;) {
        const char key = NEXT_KEY();
        // Going through unsigned char keeps codes above 127 positive where char is signed: 130
        // would otherwise print as -126.
        CONSOLE_WRITE(static_cast<std::int32_t>(static_cast<unsigned char>(key)));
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
        CONSOLE_WRITE(static_cast<std::int32_t>(CURSOR_COLUMN()));
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CURSOR_ROW()));
        CONSOLE_WRITELN(std::string_view("\x1b[2J\x07", 5));
        CONSOLE_WRITE(static_cast<std::int32_t>(-32768));
        PRINTER_LINE('.');
        PRINTER_LINE('.');
        END_PROCESS(3);
    });
    EXPECT_EQ(run.exit_code, 3);
    // "at " fills columns 1 to 3, hence 4,5. The escape byte shows as an arrow instead of clearing
    // the screen, and the bell takes no column.
    EXPECT_EQ(run.row(5), "at 4,5\u2190[2J");
    EXPECT_EQ(run.row(6), "-32768");
    EXPECT_EQ(run.cursor_row, 6);
    // The six characters of -32768 leave the cursor in column 7.
    EXPECT_EQ(run.cursor_column, 7);
    EXPECT_EQ(printed(), ".\r\n.\r\n");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_TRUE(support::same_modes(run.before, run.after));
    EXPECT_NE(run.terminal_output.find("\x1b[?7l"), std::string::npos);
    // The last five bytes sent turn autowrap on again.
    EXPECT_EQ(run.terminal_output.substr(run.terminal_output.size() - 5), "\x1b[?7h");
}

TEST_F(ProcessOnTerminal, KeysIncludingTypedAheadAndExtended) {
    TerminalScript script;
    script.typed_before_answer = "z";
    // The 200 ms after the lone Esc let it count as a key of its own rather than as the start of a
    // sequence.
    script.keys = {{50, "a"}, {50, "\x1bOP"}, {50, "\x1b"}, {200, "\n"}, {50, "\x1bx"}, {50, "\xC3\xA9"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.exit_code, 0);
    // In order: z typed ahead, a, F1 as 0 and 59, Esc, Enter as 13 though a line feed was sent,
    // Alt+x as 0 and 45, the two UTF-8 bytes of é as the single code 130, then q.
    EXPECT_EQ(run.row(5), "122 97 0+59 27 13 0+45 130 113");
    EXPECT_TRUE(support::same_modes(run.before, run.after));
}

TEST_F(ProcessOnTerminal, AltWithEveryKindOfKeyIsAnExtendedKey) {
    TerminalScript script;
    // Alt with Enter, Space, Tab, Backspace, Esc, a punctuation key, a shifted one, a letter.
    script.keys = {{50, "\x1b\r"}, {50, "\x1b "}, {50, "\x1b\t"}, {50, "\x1b\x7f"}, {50, "\x1b\x1b"},
                   {50, "\x1b,"},  {50, "\x1b?"}, {50, "\x1bx"},  {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.row(5) + run.row(6), "0+28 0+57 0+15 0+14 0+1 0+51 0+53 0+45 113");
}

// After a lone Esc the check answers at once that a key is waiting; the read then settles
// whether it is Esc or Alt with the next key (with a long Esc delay, the x a second later
// still makes Alt+x).
TEST_F(ProcessOnTerminal, KeyWaitingAfterALoneEscAnswersAtOnce) {
    ::setenv("ESCDELAY", "60000", 1);
    TerminalScript script;
    script.answer_query = false; // a check asks nothing
    script.keys = {{50, "\x1b"}, {1500, "x"}};
    const RunResult run = run_on_terminal(script, [] {
        using Clock = std::chrono::steady_clock;
        const auto give_up = Clock::now() + std::chrono::seconds(5);
        Clock::duration longest{};
        bool waiting = false;
        while (!waiting && Clock::now() < give_up) {
            const auto before = Clock::now();
            waiting = KEY_WAITING();
            longest = std::max(longest, Clock::now() - before);
        }
        if (!waiting) std::_Exit(10);
        if (longest > std::chrono::milliseconds(1000)) std::_Exit(11); // it waited for the x
        if (NEXT_KEY() != 0 || NEXT_KEY() != 45) std::_Exit(12);
        std::_Exit(0);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(support::same_modes(run.before, run.after));
}

// Outside a screen, a key read hands the terminal back with its own modes: the program's
// later output is not a staircase and typing echoes again. Inside a screen raw mode stays.
TEST_F(ProcessOnTerminal, KeyReadOutsideAScreenLeavesTheModesAsFound) {
    TerminalScript script;
    script.keys = {{50, "a"}, {50, "b"}, {50, "c"}};
    const RunResult run = run_on_terminal(script, [] {
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        termios found{};
        ::tcgetattr(fd, &found);
        auto as_found = [&] {
            termios now{};
            ::tcgetattr(fd, &now);
            return support::same_modes(found, now);
        };
        if (NEXT_KEY() != 'a') std::_Exit(10);
        if (!as_found()) std::_Exit(11); // the first read binds the console
        if (NEXT_KEY() != 'b') std::_Exit(12);
        if (!as_found()) std::_Exit(13);
        OPEN_SCREEN();
        if (NEXT_KEY() != 'c') std::_Exit(14);
        if (as_found()) std::_Exit(15); // the screen keeps raw mode
        CLOSE_SCREEN();
        if (!as_found()) std::_Exit(16);
        std::_Exit(0);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// A picture of three rows on an open screen: "top", an empty row, "end".
void draw_three_rows() {
    OPEN_SCREEN();
    const std::string_view top = "top";
    const std::string_view end = "end";
    const auto columns = static_cast<std::uint16_t>(SCREEN_COLUMNS());
    for (std::uint16_t i = 0; i < 3; ++i) {
        SCREEN_CELLS(i, static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(top[i])));
        SCREEN_CELLS(static_cast<std::uint16_t>(2 * columns + i),
                     static_cast<std::uint16_t>(0x1E00 | static_cast<unsigned char>(end[i])));
    }
    SET_SCREEN_CURSOR(5, 0);
    REFRESH_SCREEN();
}

[[noreturn]] void throw_runtime_error() { throw std::runtime_error("uncaught"); }

// No handler catches it (the test framework's would, further up in the child): std::terminate.
void end_by_uncaught_exception() noexcept { throw_runtime_error(); }

struct WayOut {
    const char* name;
    void (*end)();
    int exit_code; // -1: ended by `signal`
    int signal;
};

// However the program ends with the screen open, the picture stays and the cursor is left at
// column 1 of the row below it, with the terminal's modes as found.
TEST_F(ProcessOnTerminal, EveryWayOutWithTheScreenOpenLeavesTheCursorBelowThePicture) {
    const std::vector<WayOut> ways = {
        {"return from main", [] {}, 0, 0},
        {"exit", [] { std::exit(3); }, 3, 0},
        {"uncaught exception", end_by_uncaught_exception, -1, SIGABRT},
        {"Ctrl+C", [] { NEXT_KEY(); }, -1, SIGINT},
        {"end of process", [] { END_PROCESS(4); }, 4, 0},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        TerminalScript script;
        script.wait_for_output = "end";
        if (way.signal == SIGINT) script.keys = {{50, "\x03"}};
        static void (*end)() = nullptr;
        end = way.end;
        const RunResult run = run_on_terminal(script, [] {
            draw_three_rows();
            end();
        });
        EXPECT_EQ(run.exit_code, way.exit_code);
        EXPECT_EQ(run.signal, way.signal);
        EXPECT_EQ(run.row(1), "top");
        EXPECT_EQ(run.row(3), "end");
        EXPECT_EQ(run.cursor_row, 4);
        EXPECT_EQ(run.cursor_column, 1);
        EXPECT_TRUE(support::same_modes(run.before, run.after));
    }
}

TEST_F(ProcessOnTerminal, EscDelayFromTheEnvironment) {
    ::setenv("ESCDELAY", "1500", 1);
    TerminalScript script;
    // Esc and a letter 300 ms apart: Alt+x with the longer delay (Esc, x with the usual one).
    script.keys = {{50, "\x1b"}, {300, "x"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.row(5), "0+45 113");
}

TEST_F(ProcessOnTerminal, WindowSizeFollowsTheTerminal) {
    TerminalScript script;
    script.resize_to_columns = 30;
    script.resize_to_rows = 8;
    // Without this wait the resize could come before the child has read its first width, and the
    // row would not start with 40.
    script.wait_for_output = "H40"; // the first width written after the cursor was placed
    script.keys = {{100, "k"}};
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_COLUMNS()));
        // Holds the child until the key arrives, which is sent after the resize.
        NEXT_KEY();
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_COLUMNS()));
        CONSOLE_WRITE(',');
        CONSOLE_WRITE(static_cast<std::int32_t>(CONSOLE_ROWS()));
        PLACE_CURSOR(31, 1); // beyond the new width: ignored
        CONSOLE_WRITE('!');
        END_PROCESS(0);
    });
    // The mark right behind the 8 shows that the refused PLACE_CURSOR left the cursor alone.
    EXPECT_EQ(run.row(5), "40,30,8!");
}

TEST_F(ProcessOnTerminal, NoPositionReportStartsOnTheLastRowAndALateOneIsSwallowed) {
    TerminalScript script;
    script.answer_delay_ms = 800;       // after the layer stopped waiting
    script.cursor_report = "\x1b[1;5R"; // would read as a shifted F3 if not swallowed
    script.keys = {{50, "k"}, {50, "q"}};
    const RunResult run = run_on_terminal(script, echo_keys_until_q);
    EXPECT_EQ(run.exit_code, 0);
    // Only k and q appear, so the late report produced no key codes.
    EXPECT_EQ(run.row(kRows), "107 113");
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
    // The emulator's cursor stood on row 5, so the text on row 10 shows that the child moved it
    // there as well as reporting it.
    EXPECT_EQ(run.row(kRows), "10");
}

TEST_F(ProcessOnTerminal, CtrlCRestoresTheTerminalAndHandsOverPrinterBytes) {
    TerminalScript script;
    // The pause gives the child time to fill the printer buffer and reach NEXT_KEY.
    script.keys = {{200, "\x03"}};
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        PRINTER_LINE('1');
        PRINTER_LINE('2'); // still in the buffer: a file collects 256 bytes first
        CONSOLE_WRITE("waiting");
        NEXT_KEY();
        END_PROCESS(0);
    });
    // The child must die of the signal itself, so that its parent sees SIGINT and not an ordinary
    // exit code.
    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(printed(), "1\r\n2\r\n");
    EXPECT_TRUE(support::same_modes(run.before, run.after));
    EXPECT_EQ(run.terminal_output.substr(run.terminal_output.size() - 5), "\x1b[?7h");
}

TEST_F(ProcessOnTerminal, PrinterThatCannotBeOpenedGivesTheReport) {
    ::setenv("ZELTRO_PRN", dir_.path("missing/prn").c_str(), 1);
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        CONSOLE_WRITE("never");
        END_PROCESS(0);
    });
    EXPECT_EQ(run.exit_code, 217);
    // The missing directory gives status 2, which the report puts into words. The text goes to
    // standard output, not to the terminal.
    EXPECT_EQ(run.standard_output, "An unhandled exception occurred at 0x00000000 :\n"
                                   "File not found\n"
                                   "  $00000000\n"
                                   "\n");
    EXPECT_TRUE(support::same_modes(run.before, run.after));
}

TEST_F(ProcessOnTerminal, StatusLeftSetAfterAConsoleWriteEndsTheProcess) {
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        START_UP();
        set_io_status(152);
        CONSOLE_WRITE("skipped");
        END_PROCESS(0);
    });
    EXPECT_EQ(run.exit_code, 217);
    // This status is reported by its number, and the skipped write leaves row 5 blank.
    EXPECT_EQ(run.standard_output, "An unhandled exception occurred at 0x00000000 :\n"
                                   "Unknown Run-Time error : 152\n"
                                   "  $00000000\n"
                                   "\n");
    EXPECT_EQ(run.row(5), "");
}

TEST_F(ProcessOnTerminal, NoControllingTerminal) {
    TerminalScript script;
    script.controlling_terminal = false;
    // No query is expected without a terminal, so the script must not wait for one.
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
        // The exit code carries the answer to the parent: 6 for no key, 5 for a key.
        std::exit(waiting ? 5 : 6); // a library program goes on
    });
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.standard_error, "");
}

TEST_F(ProcessOnTerminal, LibraryProgramWithoutStartUpIsRestoredAtExit) {
    TerminalScript script;
    const RunResult run = run_on_terminal(script, [] {
        CONSOLE_WRITE("library");
        std::exit(4); // returning from main
    });
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.row(5), "library");
    // The modes must come back although neither START_UP nor END_PROCESS was called.
    EXPECT_TRUE(support::same_modes(run.before, run.after));
}

} // namespace
} // namespace platform
