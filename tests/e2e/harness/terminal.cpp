// A program in a pseudo-terminal, its screen read through libvterm (see terminal.h).
#include <e2e/terminal.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern "C" {
#include <vterm.h>
}

// Starts a program on a pseudo-terminal, either as session leader or as a background job under a
// small leader process, and lets a test type to it and inspect its screen. spawn() must succeed
// before input is sent or output awaited. Output moves only when the test reads it: the waiting
// methods call read_available(), which stores the raw bytes and feeds them to libvterm, and most
// of them then call reap() to notice the program's end. Rows, cells and the cursor therefore show
// the state as of the last read. The slave side stays open here until destruction, so terminal
// modes can be queried even after the program has ended.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
// Longest single wait for output inside pump() and wait_until(), so that an exit or a condition
// that came true without output is noticed soon.
constexpr Millis kPollSlice{20};
// libvterm stores this value in the second column of a double-width character.
constexpr std::uint32_t kWideContinuation = 0xFFFFFFFFu;

// Picks the length by the size of the code point and puts six bits in each following byte. For
// 0x20AC the three-byte branch gives E2, 82, AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Colour to_colour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    Colour result;
    // The default and index marks must be read before the conversion below, which turns the colour
    // into plain RGB. The parameter is a copy, so the caller's cell keeps its colour.
    result.is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) result.index = colour.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
    return result;
}

bool name_matches(const std::string& entry, const std::string& name) {
    // The '=' check keeps PATH from matching "PATHX=1", and the size check keeps the index within
    // the entry.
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
        // Parent and child both set the group, so it exists whichever runs first: before the
        // program starts and before anyone signals -job.
        setpgid(0, 0);
        start();
    }
    setpgid(job, job);
    sigset_t no_ttou;
    sigemptyset(&no_ttou);
    sigaddset(&no_ttou, SIGTTOU); // handing the foreground over from the background is allowed
    // Blocked only after the fork, so the job does not inherit it. From the second handover on,
    // the leader is itself in the background, and tcsetpgrp() would otherwise stop it.
    sigprocmask(SIG_BLOCK, &no_ttou, nullptr);
    // The pid must be the first thing in the pipe: spawn() reads it before any stop status is
    // expected.
    if (write(reports, &job, sizeof job) != sizeof job) _exit(126);
    for (;;) {
        int status = 0;
        // WUNTRACED makes the wait return on stops as well as at the job's end.
        if (waitpid(job, &status, WUNTRACED) != job) {
            if (errno == EINTR) continue;
            _exit(126);
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        // The leader dies of the same signal, so that the parent's wait status looks like the
        // job's own. The exit with 126 is reached only if the signal did not end it.
        if (WIFSIGNALED(status)) {
            ::signal(WTERMSIG(status), SIG_DFL);
            kill(getpid(), WTERMSIG(status));
            _exit(126);
        }
        if (write(reports, &status, sizeof status) != sizeof status) _exit(126);
        char go = 0;
        // Waits here while the job is stopped; its state is looked at again only after a byte has
        // come.
        if (read(commands, &go, 1) != 1) _exit(126);
        // Foreground first, then continue: a job resumed in the background would be stopped again
        // as soon as it read the terminal.
        tcsetpgrp(terminal, job);
        kill(-job, SIGCONT);
    }
}

} // namespace

Terminal::Terminal(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // Without this libvterm would ignore a program's switch to the alternate screen.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &Terminal::on_output, this);
}

Terminal::~Terminal() {
    if (pid_ > 0 && !exited_) {
        // The job has a process group of its own, which the signal to the leader's group does not
        // reach.
        if (job_pid_ > 0) kill(-job_pid_, SIGKILL);
        kill(-pid_, SIGKILL);
        // Covers a child that has not yet called setsid() and so leads no group. The blocking reap
        // after it leaves no zombie.
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (job_reports_ >= 0) close(job_reports_);
    if (job_commands_ >= 0) close(job_commands_);
    vterm_free(vt_);
}

void Terminal::on_output(const char* bytes, std::size_t length, void* self) {
    auto* term = static_cast<Terminal*>(self);
    // libvterm calls this with its replies to terminal queries, such as one for the cursor
    // position. Written to the master side, they reach the program as if typed.
    if (!term->answer_queries_ || term->master_ < 0) return;
    term->answers_.append(bytes, length);
    while (length > 0) {
        ssize_t n = write(term->master_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

bool Terminal::spawn(const SpawnOptions& options) {
    // Everything the child needs is prepared before fork: after it, only plain system calls.
    std::vector<std::string> env_entries;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (const auto& name : options.unset_env) drop = drop || name_matches(entry, name);
        // A variable set by the options replaces the inherited one: with "LANG=C" given, an
        // inherited "LANG=it" is dropped, so the program sees one LANG only.
        for (const auto& set : options.env) drop = drop || name_matches(entry, set.substr(0, set.find('=')));
        if (!drop) env_entries.push_back(entry);
    }
    env_entries.insert(env_entries.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    // These pointers lead into the strings of env_entries, which must not change or grow from here
    // on; the same holds for arg_strings and argv.
    for (auto& e : env_entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> arg_strings{options.program};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Taken before the program can change anything, as the reference for a later comparison with
    // modes().
    tcgetattr(slave_, &modes_at_spawn_);
    // Sent before the fork, so the input is already waiting when the program starts.
    if (write(master_, options.typed_ahead.data(), options.typed_ahead.size()) !=
        static_cast<ssize_t>(options.typed_ahead.size())) {
        error_ = std::string("typing ahead: ") + std::strerror(errno);
        return false;
    }
    // Holds back what the program writes until start_output() is called.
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

    // In the child: the program takes the terminal as its standard streams and replaces the
    // process.
    auto become_program = [&] {
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        // Comes after the terminal was put on standard output, so the file replaces it there while
        // input and errors stay on the terminal.
        if (!options.stdout_path.empty()) {
            int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, STDOUT_FILENO);
        }
        // Descriptors 0 to 2 are in place, so the inherited copies of master, slave and pipes can
        // go.
        close_range(3, ~0U, 0);
        // Ignored signals and the signal mask survive execve(), so both are reset; otherwise the
        // program's behaviour would depend on how the test runner was started.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU, SIGTTIN})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve() failed. As in a shell, 127 means the program could not be
        // started; failed preparations give 126.
        _exit(127);
    };

    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // A new session has no controlling terminal, which the ioctl below needs in order to
        // assign this one. It also makes pid_ a group id, as signal() and the destructor expect.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        // Does not return, so the next line runs for background jobs only.
        if (!options.background_job) become_program();
        lead_background_job(slave_, report[1], command[0], become_program);
    }
    if (options.background_job) {
        close(report[1]);
        close(command[0]);
        job_reports_ = report[0];
        job_commands_ = command[1];
        // This read blocks until the leader has sent the job's pid. Only then is the pipe made
        // non-blocking, so that wait_for_job_stop() can poll it.
        if (read(job_reports_, &job_pid_, sizeof job_pid_) != sizeof job_pid_) {
            error_ = "the job was not started";
            return false;
        }
        fcntl(job_reports_, F_SETFL, fcntl(job_reports_, F_GETFL) | O_NONBLOCK);
    }
    // read_available() reads until nothing is left, which on a blocking descriptor would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void Terminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // The program may itself be stuck writing to a full terminal; unless its output is
            // read, both sides would wait for each other.
            read_available(Millis(1)); // let the program drain its input
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Terminal::start_output() { tcflow(slave_, TCOON); }

// Needs a program spawned with background_job. Each call takes one report from the pipe and
// returns the signal that stopped the job, or 0 if none came in time.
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

void Terminal::bring_to_foreground() {
    const char go = 'f';
    // The value of the byte does not matter; the leader only waits for one to arrive.
    if (write(job_commands_, &go, 1) != 1) error_ = "the job's leader is gone";
}

void Terminal::signal(int signal_number) {
    // Goes to the group led by pid_. With background_job that is the leader's group, not the
    // job's.
    if (pid_ > 0 && !exited_) kill(-pid_, signal_number);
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
        // The raw bytes are kept beside the screen. Parsing them may call on_output() at once, so
        // replies to queries go out from within this loop.
        output_.append(buffer, static_cast<std::size_t>(n));
        vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    }
    vterm_screen_flush_damage(screen_);
    return any;
}

void Terminal::reap(bool block) {
    // Once reaped, the pid may belong to another process, so it must not be waited for again.
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    pid_t r;
    do {
        // Also fills in the resource usage. Without block, a program still running gives 0 and
        // changes nothing.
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
        auto left = std::chrono::duration_cast<Millis>(end - Clock::now());
        read_available(std::min(left, kPollSlice));
        reap(false);
        if (exited_) {
            // What was written just before the exit may still sit in the terminal, so it is read
            // until nothing is left.
            while (read_available(Millis(0))) {
            }
            return;
        }
    }
}

bool Terminal::wait_until(const std::function<bool()>& condition, Millis timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so even a zero timeout checks the condition once.
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        bool was_exited = exited_;
        read_available(kPollSlice);
        reap(false);
        if (exited_) {
            while (read_available(Millis(0))) {
            }
            // An exit first seen in this pass gets one more round, because the output just drained
            // may fulfil the condition. If the program was gone already, the answer is final and
            // the timeout is not waited out.
            if (was_exited) return condition(); // nothing more can come
        }
    }
}

bool Terminal::wait_for_text(std::string_view text, Millis timeout) {
    // Matches within one row only in effect, since rows are joined by newlines; blanks at the end
    // of a row are trimmed and cannot be matched.
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

bool Terminal::wait_for_exit(Millis timeout) {
    wait_until([&] { return exited_; }, timeout);
    if (exited_) {
        // Needed here too, as the wait returns without reading if the exit was already known.
        while (read_available(Millis(0))) {
        }
    }
    return exited_;
}

void Terminal::wait_for_quiet(Millis quiet_for, Millis timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        // Each arrival of output starts the quiet period anew. The timeout is checked only between
        // reads, so the call can last up to quiet_for longer.
        if (!read_available(quiet_for)) return;
    }
}

std::string Terminal::row(int r) const {
    std::string text;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        // The character was added with its first column, so a row with wide characters has fewer
        // characters than columns.
        if (cell.chars[0] == kWideContinuation) continue;
        if (cell.chars[0] == 0) {
            // Cells never written count as blanks, which keeps the text after them in its column.
            text.push_back(' ');
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(text, cell.chars[i]);
    }
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> Terminal::screen() const {
    std::vector<std::string> rows;
    for (int r = 0; r < rows_; ++r) rows.push_back(row(r));
    return rows;
}

std::string Terminal::screen_text() const {
    std::string text;
    for (int r = 0; r < rows_; ++r) {
        text += row(r);
        text += '\n';
    }
    return text;
}

Cell Terminal::cell(int r, int c) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &raw);
    Cell cell;
    if (raw.chars[0] == 0) {
        cell.text = " ";
    } else {
        // For the second column of a wide character the text stays empty, unlike the " " of an
        // empty cell.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0 && raw.chars[i] != kWideContinuation; ++i)
            append_utf8(cell.text, raw.chars[i]);
    }
    cell.fg = to_colour(screen_, raw.fg, true);
    cell.bg = to_colour(screen_, raw.bg, false);
    cell.bold = raw.attrs.bold != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.italic = raw.attrs.italic != 0;
    cell.width = raw.width;
    return cell;
}

Position Terminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

// -1 stands both for a program still running and for one ended by a signal; term_signal() tells
// these apart.
int Terminal::exit_code() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

int Terminal::term_signal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

termios Terminal::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

bool same_modes(const termios& a, const termios& b) {
    // Compares field by field, leaving out line speeds and any padding, which a memcmp of the
    // whole struct would include.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string scratch_path(std::string_view stem) {
    static std::atomic<int> counter{0};
    const char* dir = std::getenv("TMPDIR");
    std::ostringstream path;
    // The pid separates test processes and the counter separates calls: the first call in process
    // 4321 for "out" gives /tmp/e2e-4321-0-out when TMPDIR is unset or empty. Nothing is created.
    path << (dir != nullptr && *dir != '\0' ? dir : "/tmp") << "/e2e-" << getpid() << '-' << counter++ << '-' << stem;
    return path.str();
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace e2e
