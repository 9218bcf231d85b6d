// The printer channel LST on Windows: the printer chosen by ZELTRO_PRN (or "PRN"), a line at
// a time to devices, network printers and queues, through the 256-byte buffer to files.
// Ctrl+C, Ctrl+Break and closing the console hand the buffered bytes over before the
// process ends.
#include "printer.h"

#include "printer_kinds.h"
#include "printer_settings.h"

#include "common/io_status.h"
#include "common/printer_address.h"
#include "common/printer_buffer.h"

#include <platform/console.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace platform {

namespace {

constexpr const char* kPrinterDevice = "PRN";
constexpr const char* kPrinterVariable = "ZELTRO_PRN";
constexpr std::uint16_t kInvalidName = 3;
constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kNotOpen = 103;
constexpr std::size_t kQueuesShown = 4;
constexpr std::size_t kLineSize = 3;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kNameReplacement = '?';

std::unique_ptr<PrinterKind> g_kind;
PrinterBuffer g_buffer;
// The end of a line the printer took only part of: it goes out before anything else, and
// feeding the same line again (the Retry) completes it instead of sending it twice.
char g_tail[kLineSize];
std::size_t g_tail_size = 0;
char g_tail_mark = 0;

// The printer tried and why it could not be opened, for the note on standard error.
std::string g_tried;
std::string g_reason;
std::string g_hint;
bool g_list_queues = false;

// The console's control handler runs on a thread of its own: the channel is used under
// this lock, which the handler keeps while the process ends.
SRWLOCK g_lock = SRWLOCK_INIT;

struct Locked {
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

Deadline stall_deadline() { return printer_clock_ms() + printer_stall_limit_ms(); }

std::size_t send_prefix(const char* bytes, std::size_t size) { return g_kind->send(bytes, size, stall_deadline()); }

bool hand_over_buffer() { return hand_over(g_buffer, send_prefix); }

bool hand_over_tail() {
    const std::size_t taken = send_prefix(g_tail, g_tail_size);
    std::memmove(g_tail, g_tail + taken, g_tail_size - taken);
    g_tail_size -= taken;
    return g_tail_size == 0;
}

// One line to a printer that takes lines at once: a lost connection or job is made again
// first (the line is refused when it cannot be); a part the printer took stays taken and
// the rest waits in the tail.
void hand_over_line(const char* line, std::size_t size) {
    if (g_kind->lost() && !g_kind->reopen(stall_deadline())) {
        set_io_status(kWriteFailed);
        return;
    }
    if (g_tail_size > 0) {
        if (!hand_over_tail()) {
            set_io_status(kWriteFailed);
            return;
        }
        if (line[0] == g_tail_mark) return; // the refused line is now whole
    }
    const std::size_t taken = send_prefix(line, size);
    if (taken == size) return;
    if (taken > 0) {
        g_tail_size = size - taken;
        std::memcpy(g_tail, line + taken, g_tail_size);
        g_tail_mark = line[0];
    }
    set_io_status(kWriteFailed);
}

// Ctrl+C, Ctrl+Break, console closed, log-off or shut-down: the buffered lines reach the
// printer, then the next handler (the system's) ends the process. The lock stays taken so
// that the main thread adds nothing meanwhile.
BOOL WINAPI on_console_event(DWORD) {
    AcquireSRWLockExclusive(&g_lock);
    if (g_kind != nullptr) {
        if (g_kind->buffered()) hand_over_buffer();
        g_kind->finish(stall_deadline());
    }
    return FALSE;
}

void close_at_exit() { printer_close(); }

void install_hooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    std::atexit(close_at_exit);
}

std::uint16_t start_channel(PrinterOpening opening) {
    if (opening.kind == nullptr) {
        g_reason = opening.reason;
        g_hint = opening.hint;
        return opening.status;
    }
    {
        Locked lock;
        g_kind = std::move(opening.kind);
        g_buffer.count = 0;
        g_tail_size = 0;
    }
    install_hooks();
    return 0;
}

// A value of blanks only chooses no printer, as an empty one.
bool is_blank(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t') return false;
    }
    return true;
}

// A name as it can be shown on a console: control bytes (C0 and C1) become '?'.
std::string printable(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7f || (byte >= 0x80 && byte < 0xa0)) c = kNameReplacement;
    }
    return shown;
}

} // namespace

std::uint16_t printer_open_prn() {
    printer_close();
    g_list_queues = true;
    const char* name = std::getenv(kPrinterVariable);
    if (name == nullptr || is_blank(name)) {
        g_tried = kPrinterDevice;
        return start_channel(open_device_printer(kPrinterDevice, false));
    }
    g_tried = name;
    const PrinterAddress address = parse_printer_address(name);
    switch (address.form) {
    case PrinterForm::socket:
        g_list_queues = false;
        return start_channel(open_socket_printer(address));
    case PrinterForm::cups:
        return start_channel(open_queue_printer(address));
    case PrinterForm::malformed:
        g_reason = "not a printer name of the form socket://HOST[:PORT] or printer:NAME";
        g_hint.clear();
        return kInvalidName;
    case PrinterForm::path:
        break;
    }
    return start_channel(open_device_printer(name, true));
}

std::string printer_failure_note() {
    std::string note = "zeltro: cannot open the printer " + printable(g_tried) + ": " + printable(g_reason);
    if (!g_hint.empty()) note += " (" + g_hint + ")";
    if (g_list_queues) {
        const std::vector<std::string> queues = print_queue_names(kQueuesShown);
        if (!queues.empty()) {
            note += "; print queues here:";
            for (const std::string& queue : queues)
                note += " printer:" + printable(queue) + (&queue == &queues.back() ? "" : ",");
        }
    }
    return note + "; set " + kPrinterVariable +
           " to choose the printer (LPT1, COM1, \\\\SERVER\\SHARE, a file, socket://HOST[:PORT], printer:NAME)\n";
}

std::uint16_t printer_open(const char* name) {
    printer_close();
    g_tried = name;
    return start_channel(open_device_printer(name, true));
}

bool printer_is_device() { return g_kind != nullptr && !g_kind->buffered(); }

void printer_settle() {
    Locked lock;
    if (g_kind != nullptr) g_kind->settle(stall_deadline());
}

std::uint16_t printer_close() {
    Locked lock;
    if (g_kind == nullptr) return 0;
    bool handed_over = g_kind->buffered() ? hand_over_buffer() : g_tail_size == 0 || hand_over_tail();
    handed_over = g_kind->finish(stall_deadline()) && handed_over;
    g_kind.reset();
    g_tail_size = 0;
    return handed_over ? 0 : kWriteFailed;
}

void PRINTER_LINE(char c) {
    Locked lock;
    if (io_status() != 0) return;
    if (g_kind == nullptr) {
        set_io_status(kNotOpen);
        return;
    }
    const char line[kLineSize] = {c, kCarriageReturn, kLineFeed};
    if (!g_kind->buffered()) {
        hand_over_line(line, sizeof line);
    } else if (!put_line(g_buffer, line, sizeof line, send_prefix)) {
        set_io_status(kWriteFailed);
    }
}

} // namespace platform
