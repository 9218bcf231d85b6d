// Opening the printer channel for the process, the same on every system over each system's
// hooks (printer_front.h).
#include "printer_front.h"

#include "printer_address.h"

#include <platform/printer.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kDeviceNotReady = 152;

// What was tried at start-up and what it gave, for the note on standard error.
std::vector<PrinterTried> g_tried;
PrinterHint g_hint = PrinterHint::check_printer;
bool g_named = false;
bool g_list_queues = false;
// The printer the channel is open on, for the note when its close fails.
std::string g_printer;

Deadline connect_deadline() { return printer_now_ms() + printer_connect_limit_ms(); }

void close_at_exit() { printer_close(); }

// The channel takes the printer, and the end of the process closes it.
void start(const std::string& name, std::unique_ptr<PrinterKind> kind) {
    static bool exit_hook_installed = false;
    g_printer = name;
    printer_channel_set_run_end(PRINTER_FINISH);
    printer_os_start(std::move(kind), printer_limits());
    if (!exit_hook_installed) {
        exit_hook_installed = true;
        std::atexit(close_at_exit);
    }
}

// Starts the channel on the printer opened, or keeps what went wrong for the note.
std::uint16_t take(const std::string& name, PrinterOpening opening) {
    if (opening.kind) {
        start(name, std::move(opening.kind));
        return 0;
    }
    g_tried.push_back({name, opening.reason});
    g_hint = opening.hint;
    return opening.status;
}

// With ZELTRO_PRN unset: the default devices in order. One that does not exist, or exists
// with no printer behind it (a parallel port with nothing connected), passes to the next;
// any other failure ends the search. The failure reported is that of the first device that
// exists, else the first one's.
std::uint16_t open_default() {
    std::uint16_t status = 0;
    PrinterHint hint = PrinterHint::connect_printer;
    for (const char* path : printer_os_default_devices()) {
        PrinterOpening opening = open_device_printer(path, false, connect_deadline());
        if (opening.kind) {
            start(path, std::move(opening.kind));
            return 0;
        }
        g_tried.push_back({path, opening.reason});
        if (opening.status == kFileNotFound) {
            if (status == 0) status = kFileNotFound;
            continue;
        }
        if (status == 0 || status == kFileNotFound) {
            status = opening.status;
            hint = opening.hint;
        }
        if (opening.status != kDeviceNotReady) break;
    }
    g_hint = hint;
    return status;
}

} // namespace

PrinterLimits printer_limits() { return {printer_stall_limit_ms(), printer_connect_limit_ms()}; }

std::uint16_t printer_open_prn() {
    printer_close();
    g_tried.clear();
    const char* name = std::getenv(std::string(kPrinterVariable).c_str());
    g_named = !printer_variable_unset(name);
    // A network printer is elsewhere: the local queues would not help its user.
    g_list_queues = !g_named || parse_printer_address(name).form != PrinterForm::socket;
    if (!g_named) return open_default();
    return take(name, open_named_printer(name, connect_deadline()));
}

std::string printer_failure_note() {
    const std::vector<std::string> queues = g_list_queues ? printer_os_queues_for_note() : std::vector<std::string>();
    return printer_failure_note(g_tried, g_hint, g_named, queues);
}

std::string printer_close_note() { return printer_close_note(g_printer, printer_channel_close_reason()); }

std::uint16_t printer_open(const char* path, bool create) {
    printer_close();
    g_tried.clear();
    g_named = true;
    g_list_queues = false;
    return take(path, open_device_printer(path, create, connect_deadline()));
}

bool printer_is_open() { return printer_channel_is_open(); }

bool printer_is_device() { return printer_channel_is_device(); }

} // namespace platform
