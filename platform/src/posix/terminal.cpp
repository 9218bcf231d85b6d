// The controlling terminal: descriptor, raw mode, size, restoration and signal handling.
#include "terminal.h"

#include "fd_write.h"

#include "vt/sequences.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::terminal {

namespace {

constexpr const char* kTerminalPath = "/dev/tty";
// A window that reports no size (some pseudo-terminals) is taken to be the classic console.
constexpr std::uint32_t kFallbackColumns = 80;
constexpr std::uint32_t kFallbackRows = 24;

int g_fd = -1;
bool g_attach_attempted = false;
bool g_open_attempted = false;
OpenResult g_open_result = OpenResult::no_terminal;
termios g_saved_modes{};
termios g_raw_modes{};
std::uint32_t g_columns = kFallbackColumns;
std::uint32_t g_rows = kFallbackRows;

// Shared with the signal handlers.
volatile std::sig_atomic_t g_raw_active = 0; // the terminal is in raw mode now
volatile std::sig_atomic_t g_want_raw = 0;   // the program wants raw mode (until exit)
volatile std::sig_atomic_t g_resized = 0;
void (*volatile g_signal_flush)() = nullptr;
void (*volatile g_signal_finish)() = nullptr;
void (*volatile g_signal_stop)(bool stopped) = nullptr;
volatile std::sig_atomic_t g_pending_signal = 0; // a terminating signal left to the main flow
// Bytes sent before the modes are put back when the process ends while raw (an open screen
// leaves the cursor below its picture so), kept ready for the signal handlers.
constexpr std::size_t kExitBytesCapacity = 64;
char g_exit_bytes[kExitBytesCapacity];
volatile std::sig_atomic_t g_exit_bytes_length = 0;
// Written by a handler that leaves the signal to the main flow, so that a key read waiting
// in poll() wakes up even when the signal came just before the wait began.
int g_wake_pipe[2] = {-1, -1};

// The signals whose handlers switch the terminal's modes, and SIGTTOU.
constexpr int kModeSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGTTOU};

// Blocks kModeSignals and returns the mask as it was. A switch of the modes and its record
// in g_raw_active happen with these blocked, so no handler runs between the two: it would
// read a stale record and leave the terminal raw. SIGTTOU is among them so that restoring
// the terminal from the background never stops us.
sigset_t block_mode_signals() {
    sigset_t block;
    sigset_t old;
    sigemptyset(&block);
    for (int signal_number : kModeSignals) {
        sigaddset(&block, signal_number);
    }
    sigprocmask(SIG_BLOCK, &block, &old);
    return old;
}

void unblock_mode_signals(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

// Raw mode on, async-signal-safe.
void raw_on() {
    const sigset_t old = block_mode_signals();
    if (g_fd >= 0 && !g_raw_active) {
        ::tcsetattr(g_fd, TCSANOW, &g_raw_modes);
        write_fully(g_fd, vt::kAutowrapOff);
        g_raw_active = 1;
    }
    unblock_mode_signals(old);
}

// The saved modes back, async-signal-safe.
void raw_off() {
    const sigset_t old = block_mode_signals();
    if (g_fd >= 0 && g_raw_active) {
        write_fully(g_fd, vt::kAutowrapOn);
        ::tcsetattr(g_fd, TCSANOW, &g_saved_modes);
        g_raw_active = 0;
    }
    unblock_mode_signals(old);
}

// The exit bytes, once, while the terminal is raw; async-signal-safe.
void send_exit_bytes() {
    const sigset_t old = block_mode_signals();
    const auto length = static_cast<std::size_t>(g_exit_bytes_length);
    g_exit_bytes_length = 0;
    if (g_fd >= 0 && g_raw_active && length > 0) {
        write_fully(g_fd, std::string_view(g_exit_bytes, length));
    }
    unblock_mode_signals(old);
}

termios make_raw(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | BRKINT | PARMRK);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

bool read_window_size(std::uint32_t& columns, std::uint32_t& rows) {
    winsize size{};
    if (::ioctl(g_fd, TIOCGWINSZ, &size) != 0) {
        return false;
    }
    columns = size.ws_col != 0 ? size.ws_col : kFallbackColumns;
    rows = size.ws_row != 0 ? size.ws_row : kFallbackRows;
    return true;
}

void call_signal_stop(bool stopped) {
    void (*stop)(bool) = g_signal_stop;
    if (stop != nullptr) {
        stop(stopped);
    }
}

void call_signal_flush() {
    void (*flush)() = g_signal_flush;
    if (flush != nullptr) {
        flush();
    }
}

// ---- Signal handlers -------------------------------------------------------------------

void install(int signal_number, void (*handler)(int), int flags);

constexpr int kTerminatingFlags = SA_RESETHAND | SA_NODEFER;

// Whether the main flow ends the process after this signal (set_signal_finish). SIGABRT (an
// uncaught exception, a failed assertion) ends at once: abort() does not return.
bool left_to_main_flow(int signal_number) {
    return g_signal_finish != nullptr && signal_number != SIGQUIT && signal_number != SIGABRT;
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT: installed with SA_RESETHAND | SA_NODEFER, so the raise
// at the end meets the default action at once. A signal left to the main flow is noted, the
// handler put back for a second one, and a waiting key read woken.
void on_terminating_signal(int signal_number) {
    if (left_to_main_flow(signal_number)) {
        const int saved_errno = errno;
        g_pending_signal = signal_number;
        install(signal_number, on_terminating_signal, kTerminatingFlags);
        if (g_wake_pipe[1] >= 0) {
            const char wake = 1;
            [[maybe_unused]] const ssize_t written = ::write(g_wake_pipe[1], &wake, 1);
        }
        errno = saved_errno;
        return;
    }
    call_signal_flush();
    g_want_raw = 0;
    send_exit_bytes();
    raw_off();
    ::raise(signal_number);
}

void on_stop_signal(int signal_number);

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
}

void set_default(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

// Raw mode again when the program wants it and owns the terminal (not in the background).
void resume_raw_in_foreground() {
    if (g_want_raw && g_fd >= 0 && ::tcgetpgrp(g_fd) == ::getpgrp()) {
        raw_on();
    }
}

// Raises the signal with its default action, also while a handler of it runs.
void raise_by_default(int signal_number) {
    set_default(signal_number);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
}

// SIGTSTP: put the terminal back, stop as the default action would, and take over again
// once continued (SIGCONT re-enters raw mode).
void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    raw_off();
    call_signal_stop(true);
    raise_by_default(signal_number); // stops here until SIGCONT
    install(signal_number, on_stop_signal, SA_RESTART);
    call_signal_stop(false);
    // The kernel does not stop an orphaned process group (a program that leads its own
    // session): then the raise did nothing and no SIGCONT comes, so go on raw at once.
    resume_raw_in_foreground();
    errno = saved_errno;
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    call_signal_stop(false);
    resume_raw_in_foreground();
    g_resized = 1; // the window may have changed while we were stopped
    errno = saved_errno;
}

void on_window_change(int) { g_resized = 1; }

bool is_default(int signal_number) {
    struct sigaction current {};
    return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

void install_signal_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
        if (is_default(signal_number)) {
            install(signal_number, on_terminating_signal, kTerminatingFlags);
        }
    }
    if (is_default(SIGTSTP)) {
        install(SIGTSTP, on_stop_signal, SA_RESTART);
    }
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_window_change, SA_RESTART);
}

void restore_at_exit() { restore(); }

// The local flags and the read limits a key check reads with.
bool same_key_modes(const termios& a, const termios& b) {
    return a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// A job started in the background must leave the terminal to the foreground job. tcdrain
// changes nothing, but the terminal treats it like a change of its modes: from the background
// the whole process group is stopped with SIGTTOU, as job control expects, and the call is
// made again once the group is continued, until it comes from the foreground. False when the
// terminal refuses us for good (EIO: a background group that nobody can bring to the
// foreground, since the kernel does not stop an orphaned group). Where SIGTTOU is ignored
// or blocked, whoever started us allowed background jobs to use the terminal: it passes.
bool wait_for_foreground(int fd) {
    while (::tcdrain(fd) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

bool attach() {
    if (!g_attach_attempted) {
        g_attach_attempted = true;
        g_fd = ::open(kTerminalPath, O_RDWR | O_CLOEXEC | O_NOCTTY);
    }
    return g_fd >= 0;
}

OpenResult open() {
    if (g_open_attempted) {
        return g_open_result;
    }
    g_open_attempted = true;
    if (!attach()) {
        return g_open_result = OpenResult::no_terminal;
    }
    const int fd = g_fd;
    // The modes are saved only once in the foreground: until then they are the foreground
    // job's (a shell's line editor, say), not the ones to put back at the end.
    if (!wait_for_foreground(fd) || ::tcgetattr(fd, &g_saved_modes) != 0) {
        g_fd = -1;
        ::close(fd);
        return g_open_result = OpenResult::no_terminal;
    }
    if (!read_window_size(g_columns, g_rows)) {
        g_fd = -1;
        ::close(fd);
        return g_open_result = OpenResult::no_size;
    }
    g_raw_modes = make_raw(g_saved_modes);
    install_signal_handlers();
    std::atexit(restore_at_exit);
    g_want_raw = 1;
    raw_on();
    return g_open_result = OpenResult::ok;
}

bool is_open() { return g_open_attempted && g_open_result == OpenResult::ok; }

bool is_raw() { return g_raw_active != 0; }

int fd() { return g_fd; }

void enter_raw() {
    g_want_raw = 1;
    raw_on();
}

void leave_raw() {
    g_want_raw = 0;
    raw_off();
}

void restore() {
    send_exit_bytes();
    leave_raw();
}

void set_exit_bytes(std::string_view bytes) {
    const sigset_t old = block_mode_signals();
    const std::size_t length = bytes.size() < kExitBytesCapacity ? bytes.size() : 0; // all or nothing
    if (length > 0) std::memcpy(g_exit_bytes, bytes.data(), length);
    g_exit_bytes_length = static_cast<std::sig_atomic_t>(length);
    unblock_mode_signals(old);
}

std::uint32_t columns() { return g_columns; }

std::uint32_t rows() { return g_rows; }

bool take_resize() {
    if (!g_resized || g_fd < 0) {
        return false;
    }
    g_resized = 0;
    read_window_size(g_columns, g_rows);
    return true;
}

bool write_all(std::string_view bytes) { return is_open() && write_fully(g_fd, bytes); }

long read_bytes(char* buffer, std::size_t capacity, int timeout_ms) {
    if (g_fd < 0) {
        return -1;
    }
    const std::int64_t deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms > 0) {
            const std::int64_t left = deadline - now_ms();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        act_on_pending_signal();
        pollfd p[2] = {{g_fd, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
        const int ready = ::poll(p, g_wake_pipe[0] >= 0 ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (ready == 0) {
            return 0;
        }
        if (p[0].revents == 0) {
            continue; // woken by a signal: acted on at the top of the loop
        }
        const ssize_t n = ::read(g_fd, buffer, capacity);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return -1; // end of file or an error: the terminal is gone
    }
}

long read_keys_unbound(char* buffer, std::size_t capacity, int timeout_ms) {
    // A background job would be stopped by reading or by changing the modes: it has no keys.
    if (g_raw_active || !attach() || ::tcgetpgrp(g_fd) != ::getpgrp()) {
        return 0;
    }
    // The modes are switched and put back with the mode signals held, so that no handler
    // (nor the default action of Ctrl+C) can end the process between the two.
    const sigset_t old = block_mode_signals();
    termios found{};
    long count = 0;
    if (::tcgetattr(g_fd, &found) == 0) {
        termios check = found;
        check.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        check.c_cc[VMIN] = 1;
        check.c_cc[VTIME] = 0;
        const bool switched = !same_key_modes(found, check);
        if (!switched || ::tcsetattr(g_fd, TCSANOW, &check) == 0) {
            count = read_bytes(buffer, capacity, timeout_ms);
            if (switched) {
                ::tcsetattr(g_fd, TCSANOW, &found);
            }
        }
    }
    unblock_mode_signals(old);
    return count > 0 ? count : 0;
}

void set_signal_flush(void (*flush)()) { g_signal_flush = flush; }

void set_signal_stop(void (*stop)(bool stopped)) { g_signal_stop = stop; }

void set_signal_finish(void (*finish)()) {
    if (finish != nullptr && g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake_pipe[0] = g_wake_pipe[1] = -1; // no wake-up: a waiting key read notices at its next byte
    }
    g_signal_finish = finish;
}

void act_on_pending_signal() {
    const int signal_number = g_pending_signal;
    if (signal_number == 0) {
        return;
    }
    void (*finish)() = g_signal_finish;
    g_signal_finish = nullptr; // a second signal meanwhile acts at once
    if (finish != nullptr) {
        finish();
    }
    call_signal_flush();
    restore();
    raise_by_default(signal_number);
    ::_exit(1); // not reached: the default action of these signals ends the process
}

void hang_up() {
    void (*finish)() = g_signal_finish;
    g_signal_finish = nullptr;
    if (finish != nullptr) {
        finish();
    }
    call_signal_flush();
    restore();
    set_default(SIGHUP);
    ::raise(SIGHUP);
    ::_exit(1); // SIGHUP is blocked: end all the same
}

namespace {

std::int64_t clock_ms(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

std::int64_t now_ms() { return clock_ms(CLOCK_MONOTONIC); }

} // namespace platform::terminal
