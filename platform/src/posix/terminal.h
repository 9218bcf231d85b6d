// The controlling terminal: the one descriptor that serves console output, key input and the
// start-up queries, its raw mode, its size, and putting it back as it was found.
//
// Everything here is shared by the console (text output and cursor), the key reader and the
// screen layer. Bytes written through this interface reach the terminal unchanged: the
// callers encode characters as glyphs (common/glyphs.h) before handing them over. Other writers bind
// the terminal through ensure_console() (console_state.h), which also learns where the
// cursor stands, and call console_forget_terminal_cursor() after moving the terminal's cursor.
#ifndef PLATFORM_POSIX_TERMINAL_H
#define PLATFORM_POSIX_TERMINAL_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <time.h>

namespace platform::terminal {

// What opening the terminal gave.
enum class OpenResult { ok, no_terminal, no_size };

// Opens /dev/tty (once), waits until the process is in the terminal's foreground (a
// background job is stopped by SIGTTOU meanwhile), reads its size, saves its modes, switches
// it to raw mode with autowrap off, and installs the signal handlers and the exit hook that
// put it back. A background group that can never reach the foreground finds no terminal.
// Later calls return the first call's result. Nothing is written to stderr here.
OpenResult open();
// Opens /dev/tty (once) and changes nothing on it: the descriptor for key checks of a
// program that never opened the console. False when there is no terminal.
bool attach();
// True once open() succeeded.
bool is_open();
// True while raw mode is on.
bool is_raw();
// The terminal's descriptor, or -1 when it is not open.
int fd();

// Switches raw mode (and the terminal's autowrap off) on, and back to the saved modes
// (autowrap on). Both are idempotent.
void enter_raw();
void leave_raw();
// Puts the terminal back as it was found; safe to call any number of times, also from a
// signal handler. Sends the exit bytes first when the terminal is raw.
void restore();
// Bytes to send once when the process ends while the terminal is raw, on every way out:
// return from main, exit, the terminating signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and
// SIGABRT, which an uncaught exception raises). The screen keeps here the move that puts the
// cursor below its picture. At most 63 bytes; empty: nothing is sent.
void set_exit_bytes(std::string_view bytes);

// The window size in columns and rows (never 0). Re-read after a window change: call
// take_resize() to learn whether one happened since the last call.
std::uint32_t columns();
std::uint32_t rows();
bool take_resize();

// Writes all the bytes with as few write() calls as the terminal allows (normally one).
// Returns false when the terminal refused them.
bool write_all(std::string_view bytes);

// Waits at most timeout_ms (negative: for ever) for input and reads what is there, at most
// `capacity` bytes. Returns the byte count, 0 when the time ran out, -1 when the terminal
// is gone (hung up or read error).
long read_bytes(char* buffer, std::size_t capacity, int timeout_ms);

// Key input while the terminal is not in raw mode (a library program checking for Esc, or
// between two key reads outside a screen): when the process owns the attached terminal,
// switches its line editing and echo off for the length of the read only, reads as
// read_bytes does and puts the modes back exactly as found. Nothing is written. Returns the
// byte count; 0 when no bytes came, when there is no terminal, in the background, or when
// the terminal is gone. 0 as well while raw mode is on (use read_bytes then).
long read_keys_unbound(char* buffer, std::size_t capacity, int timeout_ms);

// A function the signal handlers call first, before the terminal is restored, to hand over
// buffered output of another channel (the printer). It must be async-signal-safe.
void set_signal_flush(void (*flush)());

// A function the stop handler calls with true before the process stops (Ctrl+Z), and the
// continue handler with false after it goes on, so that another channel's device (a serial
// line) is put back as found while the process is stopped. It must be async-signal-safe.
void set_signal_stop(void (*stop)(bool stopped));

// A function that ends the output of another channel from the main flow when a terminating
// signal comes, for output that cannot be finished inside a signal handler (a print job
// through a library that is not async-signal-safe). While one is set, SIGINT, SIGTERM and
// SIGHUP only note the signal and wake a key read that waits; the main flow then calls the
// function at its next key check (or at the end of the process), restores the terminal and
// ends by that signal. A second signal while it runs acts at once. nullptr: the handlers act
// at once, as before.
void set_signal_finish(void (*finish)());

// When a terminating signal was noted (set_signal_finish): finishes the output, restores the
// terminal and ends the process by that signal. Otherwise returns at once.
void act_on_pending_signal();

// The terminal is gone: hand over buffered output, restore what can be restored and end the
// process as a hang-up would.
[[noreturn]] void hang_up();

// Milliseconds of a monotonic clock.
std::int64_t now_ms();

// Which tick of the coarse monotonic clock it is (a tick lasts 1 to 4 ms): two readings are
// equal within one tick. Cheaper than now_ms() (no time counter, no division), which matters
// to a check made on every line of a feed.
inline std::uint64_t coarse_tick() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return (static_cast<std::uint64_t>(now.tv_sec) << 30) | static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace platform::terminal

#endif
