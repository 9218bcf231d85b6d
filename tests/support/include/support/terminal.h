// A program run in a pseudo-terminal whose screen is read through the terminal emulator
// (emulator.h): the one pseudo-terminal driver of the tests.
//
//   support::Terminal term(25, 80);
//   support::SpawnOptions options;
//   options.program = "/path/zeltro";
//   options.args = {"/?"};
//   term.spawn(options);
//   ASSERT_TRUE(term.wait_for_exit());
//   EXPECT_EQ(term.row(1), "ZELTRO: ...");
//
// The program is either a file to execute (spawn) or a function of the test program run in
// a child process (run), so that a test can drive the platform layer itself on a real
// terminal. The terminal answers the queries a program sends (cursor position, device
// attributes) the way a real one does: whatever the emulator replies goes back into the
// pseudo-terminal, unless the test answers by hand (set_answer_queries(false), then send).
// Every wait is bounded; while waiting, the program's output is read and fed to the emulator.
#ifndef TESTS_SUPPORT_TERMINAL_H
#define TESTS_SUPPORT_TERMINAL_H

#include <support/emulator.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

using Millis = std::chrono::milliseconds;
constexpr Millis kDefaultWait{10000};

// What to start, and how.
struct SpawnOptions {
    std::string program{};                // a path; not searched in PATH (spawn only)
    std::vector<std::string> args{};      // after the program's name (spawn only)
    std::vector<std::string> env{};       // "NAME=value" entries set on top of the tests' own
    std::vector<std::string> unset_env{}; // names removed from the environment
    std::string stdout_path{};            // when not empty, standard output goes to this file
    std::string cwd{};                    // when not empty, the working directory
    std::string typed_ahead{};            // keys already in the terminal's input at the start
    bool output_stopped = false;          // the terminal's output starts stopped (tcflow TCOOFF)
    // Started as a shell with job control starts `program &`: in a process group of its own,
    // while the terminal's foreground stays with the session's leader, the job's parent.
    // The leader ends as the job does, so exit_code() and term_signal() tell the job's end.
    bool background_job = false;
    std::string stderr_path{};        // when not empty, standard error goes to this file
    bool controlling_terminal = true; // false: the pseudo-terminal is not the program's
                                      // controlling terminal (it has none)
    bool piped_stdio = false;         // standard input and output are pipes to the test
                                      // (program_input(), program_output()), not the terminal
};

class Terminal : public Emulator {
public:
    Terminal(int rows = 25, int cols = 80);
    ~Terminal();

    // Starts the program on a new pseudo-terminal that becomes its controlling terminal.
    // Returns false (with the reason in error()) when it could not be started.
    bool spawn(const SpawnOptions& options);
    // Runs body in a child process on a new pseudo-terminal, as spawn does with a program;
    // the child ends with exit code 0 when body returns.
    bool run(const std::function<void()>& body, const SpawnOptions& options = {});

    // Types bytes at the keyboard (escape sequences included).
    void send(std::string_view bytes);
    // Sends the signal to the program's process group (as the terminal's Ctrl+C would).
    void signal(int signal_number);
    // Lets the terminal's output flow again after SpawnOptions::output_stopped: until then
    // the program's writes to the terminal block (its mode changes do not).
    void start_output();
    // With SpawnOptions::background_job: waits until the job stops and returns the signal that
    // stopped it (0 when it did not stop in time); brings it to the foreground and continues it.
    int wait_for_job_stop(Millis timeout = kDefaultWait);
    void bring_to_foreground();
    // Changes the window size, as a user dragging the window does (the program gets SIGWINCH).
    void resize(int rows, int cols);

    // Reads output for up to the given time (less when the program exits).
    void pump(Millis duration);
    // Waits until the condition holds or the time is up; true when it held.
    bool wait_until(const std::function<bool()>& condition, Millis timeout = kDefaultWait);
    // Waits until some row of the screen contains text (UTF-8).
    bool wait_for_text(std::string_view text, Millis timeout = kDefaultWait);
    // Waits until the program has ended; its remaining output is read first.
    bool wait_for_exit(Millis timeout = kDefaultWait);
    // Waits until the program's output has been quiet for quiet_for.
    void wait_for_quiet(Millis quiet_for = Millis(200), Millis timeout = kDefaultWait);

    // ---- the process and the terminal ----
    bool exited() const { return exited_; }
    int exit_code() const;   // -1 when it has not exited normally
    int term_signal() const; // the signal that ended it, 0 when none
    pid_t pid() const { return pid_; }
    // Processor time and other resources the program used, once it has exited.
    const rusage& usage() const { return usage_; }
    // The pseudo-terminal's modes as the program's side sees them, now and as they were
    // when the terminal was made (before the program started).
    termios modes() const;
    const termios& modes_at_spawn() const { return modes_at_spawn_; }
    // Every byte the program wrote to the terminal, in order.
    const std::string& output() const { return output_; }
    // Bytes the emulator sent back as answers to the program's queries.
    const std::string& answers() const { return answers_; }
    const std::string& error() const { return error_; }
    // Stops answering queries (a terminal that never replies, or a test that answers).
    void set_answer_queries(bool answer) { answer_queries_ = answer; }
    // With SpawnOptions::piped_stdio: the write end of the program's standard input and the
    // read end of its standard output (-1 otherwise).
    int program_input() const { return program_input_; }
    int program_output() const { return program_output_; }

private:
    bool start(const SpawnOptions& options, const std::function<void()>& child_body);
    bool read_available(Millis timeout);
    void reap(bool block);
    void answer(std::string_view bytes);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    pid_t job_pid_ = -1;    // a background job's own pid (pid_ is its leader)
    int job_reports_ = -1;  // the job's leader reports stops here
    int job_commands_ = -1; // and brings the job to the foreground on a byte from here
    int program_input_ = -1;
    int program_output_ = -1;
    bool exited_ = false;
    int status_ = 0;
    termios modes_at_spawn_{};
    rusage usage_{};
    bool answer_queries_ = true;
    std::string output_;
    std::string answers_;
    std::string error_;
};

// Modes compared field by field (flags and control characters).
bool same_modes(const termios& a, const termios& b);

} // namespace support

#endif
