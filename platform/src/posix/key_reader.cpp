// KEY_WAITING and NEXT_KEY: terminal bytes decoded into key codes, one pending code and the
// second code of an extended key.
#include "key_reader.h"

#include "console_state.h"
#include "terminal.h"

#include "common/printer_channel.h"
#include "vt/key_decoder.h"

#include <platform/keys.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int kEscTimeoutMs = 50; // a lone Esc: nothing more within this time
constexpr int kLongestEscTimeoutMs = 60000;
constexpr std::size_t kInputCapacity = 256;
constexpr std::uint8_t kShiftedF3Row = 1; // CSI 1;m R is F3 with a modifier, not a report
constexpr std::uint8_t kF3ScanCode = 61;
constexpr char kEsc = 27;

char g_input[kInputCapacity];
std::size_t g_input_length = 0;
std::int64_t g_last_input_ms = 0;
bool g_terminal_open = false;        // terminal::is_open() once it answered true
std::uint64_t g_last_check_tick = 0; // the coarse clock's tick in which KEY_WAITING last asked the terminal

bool g_key_pending = false;
std::uint8_t g_pending_code = 0;
bool g_second_code_pending = false;
bool g_swallow_cursor_report = false;

int esc_timeout_ms() {
    static const int timeout = [] {
        const char* text = std::getenv("ESCDELAY");
        if (text == nullptr || *text == '\0') {
            return kEscTimeoutMs;
        }
        long value = 0;
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') {
                return kEscTimeoutMs;
            }
            value = value * 10 + (*p - '0');
            if (value > kLongestEscTimeoutMs) {
                return kLongestEscTimeoutMs;
            }
        }
        return static_cast<int>(value);
    }();
    return timeout;
}

void append_input(const char* bytes, std::size_t count) {
    const std::size_t room = kInputCapacity - g_input_length;
    const std::size_t taken = count < room ? count : room;
    std::memcpy(g_input + g_input_length, bytes, taken);
    g_input_length += taken;
    g_last_input_ms = terminal::now_ms();
}

void consume_input(std::size_t count) {
    std::memmove(g_input, g_input + count, g_input_length - count);
    g_input_length -= count;
}

// Reads what the terminal has, waiting at most timeout_ms (negative: until something comes).
// Outside raw mode the read switches line editing and echo off for its own length only.
void fill_input(int timeout_ms) {
    const std::size_t room = kInputCapacity - g_input_length;
    if (room == 0) {
        return;
    }
    char* const end = g_input + g_input_length;
    const long count = terminal::is_raw() ? terminal::read_bytes(end, room, timeout_ms)
                                          : terminal::read_keys_unbound(end, room, timeout_ms);
    if (count < 0) {
        terminal::hang_up();
    }
    if (count > 0) {
        g_input_length += static_cast<std::size_t>(count);
        g_last_input_ms = terminal::now_ms();
    }
}

void set_pending(std::uint8_t code, bool extended) {
    g_key_pending = true;
    g_pending_code = code;
    g_second_code_pending = extended;
}

// Decodes queued bytes until one key is pending; false when the queue holds no whole key.
bool decode_pending_key() {
    while (g_input_length > 0) {
        const bool no_more_bytes = terminal::now_ms() - g_last_input_ms >= esc_timeout_ms();
        const DecodedKey key = decode_key(std::string_view(g_input, g_input_length), no_more_bytes);
        if (key.kind == DecodeKind::need_more) {
            return false;
        }
        consume_input(key.length);
        switch (key.kind) {
        case DecodeKind::key:
            set_pending(key.code, false);
            return true;
        case DecodeKind::extended_key:
            set_pending(key.code, true);
            return true;
        case DecodeKind::cursor_report:
            if (g_swallow_cursor_report) {
                g_swallow_cursor_report = false;
            } else if (key.row == kShiftedF3Row) {
                set_pending(kF3ScanCode, true);
                return true;
            }
            break;
        default:
            break; // dropped sequences and device attribute replies
        }
    }
    return false;
}

// Time left before an unfinished sequence in the queue counts as complete.
int time_until_sequence_complete() {
    const std::int64_t left = g_last_input_ms + esc_timeout_ms() - terminal::now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The queue starts with bytes that give a key however they end (a lone Esc is Esc, or Alt
// with the next key, or the key of a sequence): a key press whose meaning is not settled yet.
bool unsettled_key_queued() {
    if (g_input_length == 0) {
        return false;
    }
    const DecodeKind kind = decode_key(std::string_view(g_input, g_input_length), true).kind;
    return kind == DecodeKind::key || kind == DecodeKind::extended_key;
}

// Decodes the queued bytes into a pending key, waiting out the Esc delay for the rest of an
// unfinished sequence. False when the queue held no key.
bool settle_queued_key() {
    while (!decode_pending_key() && g_input_length > 0) {
        fill_input(time_until_sequence_complete());
    }
    return g_key_pending;
}

// Waits for a key press until one is pending. Waiting takes the console (the signal handlers
// that put the terminal back) and raw mode for the length of the wait; a terminal that was
// not raw before gets its own modes back afterwards, so that outside a screen the program's
// own output after a key read finds the terminal as it was. False without a terminal.
bool wait_for_key() {
    if (settle_queued_key()) {
        return true;
    }
    // The operator is asked for a key: what the printer has been given must print now, not
    // when the program ends (a print queue's job).
    printer_settle();
    const bool was_raw = terminal::is_raw();
    if (!ensure_console()) {
        return false;
    }
    terminal::enter_raw();
    while (!settle_queued_key()) {
        fill_input(-1);
    }
    if (!was_raw) {
        terminal::leave_raw();
    }
    return true;
}

} // namespace

void add_typed_ahead(std::string_view bytes) { append_input(bytes.data(), bytes.size()); }

void expect_late_cursor_report() { g_swallow_cursor_report = true; }

bool KEY_WAITING() {
    if (g_key_pending) {
        return true;
    }
    // A check does not open the console: a program that only looks for Esc (a directory
    // walk) leaves the terminal's modes and screen alone. No terminal: no key will ever come.
    if (!g_terminal_open) {
        // Once the terminal is open it stays so for the life of the process: a feed's check
        // before each line asks only the first time.
        g_terminal_open = terminal::is_open();
        if (!g_terminal_open && !terminal::attach()) return false;
    }
    // Asking the terminal costs a system call, reading the clock does not: a loop that
    // checks for keys between fast operations asks at most once per tick of the coarse
    // clock (1 to 4 ms), so a key is noticed at most that much later. The coarse clock is
    // the cheap one: a counted feed checks before every line.
    const std::uint64_t tick = terminal::coarse_tick();
    if (tick != g_last_check_tick) {
        g_last_check_tick = tick;
        fill_input(0);
    }
    if (g_input_length == 0) return false; // the usual answer between lines of a feed
    // A check never waits: a lone Esc is a key press whether it turns out to be Esc, Alt with
    // a key or the start of a sequence, and NEXT_KEY settles which.
    return decode_pending_key() || unsettled_key_queued();
}

char NEXT_KEY() {
    if (!g_key_pending && !wait_for_key()) {
        return kEsc; // no keyboard: the key that cancels, never a wait for ever
    }
    if (g_second_code_pending) {
        g_second_code_pending = false;
        return 0;
    }
    g_key_pending = false;
    return static_cast<char>(g_pending_code);
}

} // namespace platform
