// A program in a pseudo-terminal, its screen read through the emulator (see terminal.h).
#include <support/terminal.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Starts a program or a function in a child process on a new pseudo-terminal and plays the person
// in front of it. start() prepares everything, forks and keeps the master end; from then on output
// moves only while the test calls a waiting method or send(), which read the master through
// read_available() into output_ and the emulator. reap() collects the child's status once, and
// exited_, status_ and usage_ hold the result afterwards. A background job has a session leader
// between it and the test, which talks to the test over two pipes.
extern char** environ;

namespace support {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Millis kPollSlice{20};
// Exit codes by which the child tells a failed set-up step (126) from a failed execve (127); a
// test sees them through exit_code().
constexpr int kCannotStart = 126;
constexpr int kCannotExecute = 127;

// Entries have the form NAME=value. For the name PATH, "PATH=/bin" matches, but "PATHEXT=x" does
// not, since the character after the prefix is E and not the equals sign.
bool name_matches(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

// The session's leader for a background job, as a shell with job control is: it starts the
// program in a process group of its own and keeps the terminal's foreground, reports the job's
// pid and then every stop (a wait status) on `reports`, and on each byte from `commands`
// gives the job the foreground and continues it (as `fg` does). When the job ends, the leader
// ends the same way. Only plain system calls: this runs in a forked child.
template <typename Start>
[[noreturn]] void lead_background_job(int terminal, int reports, int commands, const Start& start) {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        start();
    }
    // Parent and child both make this call, so the group exists whichever runs first, and before
    // the pid is reported.
    setpgid(job, job);
    sigset_t no_ttou;
    sigemptyset(&no_ttou);
    sigaddset(&no_ttou, SIGTTOU); // handing the foreground over from the background is allowed
    sigprocmask(SIG_BLOCK, &no_ttou, nullptr);
    if (write(reports, &job, sizeof job) != sizeof job) _exit(kCannotStart);
    for (;;) {
        int status = 0;
        // WUNTRACED makes waitpid return for stops as well as for the end; what is neither exit
        // nor signal below is therefore a stop.
        if (waitpid(job, &status, WUNTRACED) != job) {
            if (errno == EINTR) continue;
            _exit(kCannotStart);
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        // Dying of the same signal lets the test's term_signal() see what ended the job. The
        // default action is restored first, and the _exit is reached only if the signal did not
        // end the leader.
        if (WIFSIGNALED(status)) {
            ::signal(WTERMSIG(status), SIG_DFL);
            kill(getpid(), WTERMSIG(status));
            _exit(kCannotStart);
        }
        if (write(reports, &status, sizeof status) != sizeof status) _exit(kCannotStart);
        char go = 0;
        if (read(commands, &go, 1) != 1) _exit(kCannotStart);
        // The foreground comes first: a job continued while still in the background could be
        // stopped again as soon as it used the terminal. The negative pid continues the whole
        // group.
        tcsetpgrp(terminal, job);
        kill(-job, SIGCONT);
    }
}

// The environment the child gets: the tests' own with the options' changes.
std::vector<std::string> child_environment(const SpawnOptions& options) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (const auto& name : options.unset_env) drop = drop || name_matches(entry, name);
        // An entry set by the options replaces the inherited one: "TERM=dumb" drops "TERM=xterm"
        // here and is appended below, so the name does not appear twice.
        for (const auto& set : options.env) drop = drop || name_matches(entry, set.substr(0, set.find('=')));
        if (!drop) entries.push_back(entry);
    }
    entries.insert(entries.end(), options.env.begin(), options.env.end());
    return entries;
}

// Builds the null-terminated array execve expects. The pointers lead into the strings, so texts
// must outlive the result and stay unchanged.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Points a standard descriptor of the child at a file; ends the child when it cannot.
void redirect_to_file(int target, const std::string& path) {
    if (path.empty()) return;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(kCannotStart);
    dup2(fd, target);
    close(fd);
}

} // namespace

// The callback holds this, so the object must stay at its address while the emulator can call it.
Terminal::Terminal(int rows, int cols) : Emulator(rows, cols) {
    on_answer([this](std::string_view bytes) { answer(bytes); });
}

Terminal::~Terminal() {
    if (pid_ > 0 && !exited_) {
        // A background job has its own process group, which the kill of the leader's group does
        // not reach. The plain pid is killed as well, in case the child has not yet become a group
        // leader through setsid().
        if (job_pid_ > 0) kill(-job_pid_, SIGKILL);
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (job_reports_ >= 0) close(job_reports_);
    if (job_commands_ >= 0) close(job_commands_);
    if (program_input_ >= 0) close(program_input_);
    if (program_output_ >= 0) close(program_output_);
}

// Bytes written to the master reach the program as typed input, just as a real terminal's replies
// do.
void Terminal::answer(std::string_view bytes) {
    if (!answer_queries_ || master_ < 0) return;
    answers_.append(bytes);
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool Terminal::spawn(const SpawnOptions& options) { return start(options, nullptr); }

bool Terminal::run(const std::function<void()>& body, const SpawnOptions& options) { return start(options, body); }

bool Terminal::start(const SpawnOptions& options, const std::function<void()>& child_body) {
    // Everything the child needs is prepared before fork: after it, only plain system calls
    // (and, for a function, what the function itself does).
    std::vector<std::string> env_entries = child_environment(options);
    std::vector<char*> envp = pointers_to(env_entries);
    std::vector<std::string> arg_strings{options.program};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = pointers_to(arg_strings);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows());
    size.ws_col = static_cast<unsigned short>(cols());
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Taken before the fork, so a test can compare modes() with a state the program has not
    // touched.
    tcgetattr(slave_, &modes_at_spawn_);
    // Written before the fork, so the input is already waiting when the program first reads.
    if (write(master_, options.typed_ahead.data(), options.typed_ahead.size()) !=
        static_cast<ssize_t>(options.typed_ahead.size())) {
        error_ = std::string("typing ahead: ") + std::strerror(errno);
        return false;
    }
    // Output stays suspended until start_output() resumes it.
    if (options.output_stopped && tcflow(slave_, TCOOFF) != 0) {
        error_ = std::string("tcflow: ") + std::strerror(errno);
        return false;
    }

    int report[2] = {-1, -1};
    int command[2] = {-1, -1};
    if (options.background_job && (pipe2(report, O_CLOEXEC) != 0 || pipe2(command, O_CLOEXEC) != 0)) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.piped_stdio && (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }

    // In the child: the program takes the terminal as its standard streams and replaces the
    // process, or the function runs and the process ends.
    auto become_program = [&] {
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        // The order decides who wins: pipes replace the terminal on standard input and output, and
        // a file path given below replaces the pipe in turn.
        if (options.piped_stdio) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
        }
        redirect_to_file(STDOUT_FILENO, options.stdout_path);
        redirect_to_file(STDERR_FILENO, options.stderr_path);
        // Also closes the child's copies of the pipe ends. A program still holding the write end
        // of its own input would never see end of file there.
        close_range(3, ~0U, 0);
        // Ignored signals and the signal mask survive execve, so both are reset to keep the test
        // program's, or the leader's blocked SIGTTOU, from the program.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU, SIGTTIN})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Comes after the redirections, so relative output paths count from the tests' directory,
        // while a relative program path counts from cwd.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(kCannotStart);
        if (child_body) {
            environ = envp.data();
            child_body();
            // Unlike _exit, this flushes what the function wrote through stdio.
            std::exit(0);
        }
        // Does no PATH search, and returns only when it fails.
        execve(argv[0], argv.data(), envp.data());
        _exit(kCannotExecute);
    };

    std::fflush(nullptr); // the child must not write out the test program's buffered output
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // Makes the child leader of a new session and process group. TIOCSCTTY needs a session
        // leader without a terminal, and signal() relies on the group number being pid_.
        setsid();
        if (options.controlling_terminal) ioctl(slave_, TIOCSCTTY, 0);
        // become_program() does not return, so the next line runs only for a background job.
        if (!options.background_job) become_program();
        lead_background_job(slave_, report[1], command[0], become_program);
    }
    if (options.background_job) {
        // With the test's copy of the write end closed, the read below gets end of file instead of
        // hanging if the leader ends before it reports.
        close(report[1]);
        close(command[0]);
        job_reports_ = report[0];
        job_commands_ = command[1];
        if (read(job_reports_, &job_pid_, sizeof job_pid_) != sizeof job_pid_) {
            error_ = "the job was not started";
            return false;
        }
        // The pid was awaited with a blocking read; from here wait_for_job_stop() polls, and must
        // get control back when no stop is reported.
        fcntl(job_reports_, F_SETFL, fcntl(job_reports_, F_GETFL) | O_NONBLOCK);
    }
    if (options.piped_stdio) {
        close(input[0]);
        close(output[1]);
        program_input_ = input[1];
        program_output_ = output[0];
    }
    // Lets read_available() read until nothing is left, and send() notice a full input queue
    // instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void Terminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // A program blocked on writing its output would not get back to reading its input, so
            // both sides would wait for ever without this read.
            read_available(Millis(1)); // let the program drain its input
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Terminal::start_output() { tcflow(slave_, TCOON); }

// Takes one stop report from the leader and returns its signal, or 0 when none came in time. Going
// through wait_until() keeps the screen up to date meanwhile.
int Terminal::wait_for_job_stop(Millis timeout) {
    int status = 0;
    bool reported = false;
    wait_until(
        [&] {
            reported = reported || read(job_reports_, &status, sizeof status) == sizeof status;
            return reported;
        },
        timeout);
    return reported && WIFSTOPPED(status) ? WSTOPSIG(status) : 0;
}

// The leader looks for this byte only after reporting a stop. One sent earlier stays in the pipe
// and continues the job at its next stop.
void Terminal::bring_to_foreground() {
    const char go = 'f';
    if (write(job_commands_, &go, 1) != 1) error_ = "the job's leader is gone";
}

// Reaches the process group of pid_; for a background job that is the leader's group, not the
// job's.
void Terminal::signal(int signal_number) {
    if (pid_ > 0 && !exited_) kill(-pid_, signal_number);
}

void Terminal::resize(int rows, int cols) {
    // The emulator changes first, so what the program draws in response to SIGWINCH meets the new
    // size. Before start() only the emulator changes, and openpty() takes its size from there.
    Emulator::resize(rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

// Waits up to timeout for output, then reads all there is. True when anything was read.
bool Terminal::read_available(Millis timeout) {
    if (master_ < 0) return false;
    pollfd pfd{master_, POLLIN, 0};
    int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0 || (pfd.revents & POLLIN) == 0) return false;
    bool any = false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        output_.append(buffer, static_cast<std::size_t>(n));
        feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return any;
}

void Terminal::reap(bool block) {
    // Once collected, the pid may belong to another process, so it is not waited for again.
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    pid_t r;
    do {
        r = wait4(pid_, &status, block ? 0 : WNOHANG, &usage_);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        exited_ = true;
        status_ = status;
    }
}

void Terminal::pump(Millis duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        // Never negative: poll() would take that as "wait for ever".
        const auto left = std::max(Millis(0), std::chrono::duration_cast<Millis>(end - Clock::now()));
        // Short slices let the end be noticed soon: with 50 ms and no output, the waits are about
        // 20, 20 and 10 ms.
        read_available(std::min(left, kPollSlice));
        reap(false);
        if (exited_) {
            // Output written just before the end can still be in the terminal's buffer.
            while (read_available(Millis(0))) {}
            return;
        }
    }
}

// The condition is tested before the clock, so a zero timeout still tests it once. When the end is
// first seen, the output is drained and the loop goes round again; a second round after the end
// gives the final answer without waiting out the timeout.
bool Terminal::wait_until(const std::function<bool()>& condition, Millis timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        bool was_exited = exited_;
        read_available(kPollSlice);
        reap(false);
        if (exited_) {
            while (read_available(Millis(0))) {}
            if (was_exited) return condition(); // nothing more can come
        }
    }
}

bool Terminal::wait_for_text(std::string_view text, Millis timeout) {
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

bool Terminal::wait_for_exit(Millis timeout) {
    wait_until([&] { return exited_; }, timeout);
    if (exited_) {
        while (read_available(Millis(0))) {}
    }
    return exited_;
}

// Each burst of output starts the quiet period anew. The clock is read only between waits, so the
// last one can run past timeout by up to quiet_for.
void Terminal::wait_for_quiet(Millis quiet_for, Millis timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (!read_available(quiet_for)) return;
    }
}

// -1 stands for a program still running or ended by a signal; term_signal() tells the two apart.
int Terminal::exit_code() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

int Terminal::term_signal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

// Reads through the test's own slave descriptor, which stays open until destruction, so this works
// after the program has ended.
termios Terminal::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

// Compared field by field, because a memcmp of the whole structures would also take in padding and
// fields not meant here.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace support
