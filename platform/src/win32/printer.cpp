// The printer channel LST on Windows: the hooks of the common front (printer_front.h). The
// default device is "PRN"; Ctrl+C, Ctrl+Break and closing the console hand what the channel
// holds to the printer before the process ends; the note names the system's print queues.
#include "printer.h"

#include "console_state.h"
#include "printer_kinds.h"

#include "common/printer_channel.h"
#include "common/printer_front.h"
#include "common/printer_kind.h"

#include <platform/printer.h>

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr std::array<const char*, 1> kDefaultDevices = {"PRN"};
constexpr std::size_t kQueuesShown = 4;

// The console's control handler runs on a thread of its own: the channel is used under
// this lock, which the handler keeps while the process ends.
SRWLOCK g_lock = SRWLOCK_INIT;

struct Locked {
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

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

} // namespace

void printer_os_start(std::unique_ptr<PrinterKind> kind, const PrinterLimits& limits) {
    static bool handler_installed = false;
    {
        Locked lock;
        printer_channel_start(std::move(kind), limits);
    }
    if (!handler_installed) {
        handler_installed = true;
        SetConsoleCtrlHandler(on_console_event, TRUE);
    }
}

std::span<const char* const> printer_os_default_devices() { return kDefaultDevices; }

std::vector<std::string> printer_os_queues_for_note() { return print_queue_names(kQueuesShown); }

std::uint16_t printer_open(const char* name) { return printer_open(name, true); }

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
