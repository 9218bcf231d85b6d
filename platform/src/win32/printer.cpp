// The printer channel LST on Windows: the printer chosen by ZELTRO_PRN, or "PRN", opened as
// its kind and handed to the channel. Ctrl+C, Ctrl+Break and closing the console hand what
// the channel holds to the printer before the process ends.
#include "printer.h"

#include "console_state.h"
#include "printer_kinds.h"
#include "printer_settings.h"

#include "common/printer_address.h"
#include "common/printer_channel.h"
#include "common/printer_kind.h"

#include <platform/printer.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr const char* kPrinterDevice = "PRN";
constexpr std::size_t kQueuesShown = 4;

// What was tried at start-up and what it gave, for the note on standard error.
std::vector<PrinterTried> g_tried;
PrinterHint g_hint = PrinterHint::check_printer;
bool g_named = false;
bool g_list_queues = false;
// The printer the channel has, for the note when its close fails.
std::string g_printer;

// The console's control handler runs on a thread of its own: the channel is used under
// this lock, which the handler keeps while the process ends.
SRWLOCK g_lock = SRWLOCK_INIT;

struct Locked {
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

PrinterLimits limits() { return {printer_stall_limit_ms(), printer_connect_limit_ms()}; }

Deadline connect_deadline() { return printer_now_ms() + printer_connect_limit_ms(); }

// Ctrl+C, Ctrl+Break, console closed, log-off or shut-down: what the channel holds reaches
// the printer (a queue's job ends with the lines fed), the cursor goes below an open screen's
// picture, then the process ends with the code the system's own handler gives,
// STATUS_CONTROL_C_EXIT, a failure (Wine's handler would end it with 0). The lock stays taken so that the main thread adds nothing; the end is
// TerminateProcess, which runs no exit hook that could wait for that lock.
BOOL WINAPI on_console_event(DWORD) {
    AcquireSRWLockExclusive(&g_lock);
    printer_channel_flush_from_signal();
    leave_screen_for_the_end();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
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

// Starts the channel on the printer opened, or keeps what went wrong for the note.
std::uint16_t take(const std::string& name, PrinterOpening opening) {
    if (opening.kind) {
        g_printer = name;
        {
            Locked lock;
            printer_channel_start(std::move(opening.kind), limits());
        }
        install_hooks();
        return 0;
    }
    g_tried.push_back({name, opening.reason});
    g_hint = opening.hint;
    return opening.status;
}

} // namespace

std::uint16_t printer_open_prn() {
    printer_close();
    g_tried.clear();
    const char* name = std::getenv(std::string(kPrinterVariable).c_str());
    g_named = !printer_variable_unset(name);
    g_list_queues = true;
    if (!g_named) return take(kPrinterDevice, open_device_printer(kPrinterDevice, false, connect_deadline()));
    // A network printer is elsewhere: the local queues would not help its user.
    g_list_queues = parse_printer_address(name).form != PrinterForm::socket;
    return take(name, open_named_printer(name, connect_deadline()));
}

std::string printer_failure_note() {
    const std::vector<std::string> queues =
        g_list_queues ? print_queue_names(kQueuesShown) : std::vector<std::string>();
    return printer_failure_note(g_tried, g_hint, g_named, queues);
}

std::string printer_close_note() { return printer_close_note(g_printer, printer_channel_close_reason()); }

std::uint16_t printer_open(const char* name) {
    printer_close();
    g_tried.clear();
    g_named = true;
    g_list_queues = false;
    return take(name, open_device_printer(name, true, connect_deadline()));
}

bool printer_is_device() { return printer_channel_is_device(); }

void printer_settle_before_key() {
    Locked lock;
    printer_settle();
}

std::uint16_t printer_close() {
    Locked lock;
    return printer_channel_close();
}

void PRINTER_LINE(char c) {
    Locked lock;
    printer_channel_line(c);
}

} // namespace platform
