// The printer channel LST on POSIX systems: the printer standing for "PRN" is chosen by
// ZELTRO_PRN or among the default devices, opened as its kind, and handed to the channel.
#include "printer.h"

#include "printer_settings.h"
#include "terminal.h"

#include "common/printer_address.h"
#include "common/printer_channel.h"
#include "common/printer_kind.h"

#include <platform/console.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kDeviceNotReady = 152;

struct ErrorStatus {
    int error;
    std::uint16_t status;
};

constexpr std::array<ErrorStatus, 13> kOpenErrors = {{
    {ENOENT, kFileNotFound},  // File not found
    {ENOTDIR, kFileNotFound}, //
    {ENAMETOOLONG, 3},        // Invalid filename
    {EMFILE, 4},              // Too many open files
    {ENFILE, 4},              //
    {EACCES, kAccessDenied},  // Access denied
    {EPERM, kAccessDenied},   //
    {EISDIR, kAccessDenied},  //
    {EBUSY, kAccessDenied},   //
    {EROFS, 150},             // write protected
    {ENXIO, kDeviceNotReady}, // device not ready (also a FIFO with no reader)
    {ENODEV, kDeviceNotReady},
    {EIO, 162}, // general failure
}};
constexpr std::uint16_t kOtherOpenError = kAccessDenied;

// What was tried at start-up and what it gave, for the note on standard error.
std::vector<PrinterTried> g_tried;
PrinterHint g_hint = PrinterHint::check_printer;
bool g_named = false;
// The printer the channel is open on.
std::string g_printer;

PrinterLimits limits() { return {printer_stall_limit_ms(), printer_connect_limit_ms()}; }

Deadline connect_deadline() { return printer_now_ms() + printer_connect_limit_ms(); }

void close_at_exit() { printer_close(); }

// The channel takes the printer. SIGPIPE and SIGXFSZ are ignored (a reader gone away, or a
// file grown to the size limit, refuses the line instead of ending the process), the
// signal handlers hand the buffer over, and so does the end of the process.
void start(std::unique_ptr<PrinterKind> kind) {
    static bool exit_hook_installed = false;
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    printer_channel_start(std::move(kind), limits());
    terminal::set_signal_flush(printer_flush_from_signal);
    terminal::set_signal_stop(printer_channel_stop_from_signal);
    if (!exit_hook_installed) {
        exit_hook_installed = true;
        std::atexit(close_at_exit);
    }
}

// Starts the channel on the printer opened, or keeps what went wrong for the note.
std::uint16_t take(const std::string& name, PrinterOpening opening) {
    if (opening.kind) {
        g_printer = name;
        start(std::move(opening.kind));
        return 0;
    }
    g_tried.push_back({name, opening.reason});
    g_hint = opening.hint;
    return opening.status;
}

} // namespace

namespace {

// With ZELTRO_PRN unset: the default devices in order. One that does not exist, or exists
// with no printer behind it (a parallel port with nothing connected), passes to the next;
// any other failure ends the search. The failure reported is that of the first device that
// exists, else the first one's.
std::uint16_t open_default() {
    std::uint16_t status = 0;
    PrinterHint hint = PrinterHint::connect_printer;
    for (const char* path : default_printer_paths()) {
        PrinterOpening opening = open_device_printer(path, false, connect_deadline());
        if (opening.kind) {
            g_printer = path;
            start(std::move(opening.kind));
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

std::uint16_t printer_open_prn() {
    g_tried.clear();
    const char* name = std::getenv(std::string(kPrinterVariable).c_str());
    g_named = !printer_variable_unset(name);
    if (!g_named) return open_default();
    return take(name, open_named_printer(name, connect_deadline()));
}

std::string printer_failure_note() { return printer_failure_note(g_tried, g_hint, g_named); }

std::string printer_close_note() { return printer_close_note(g_printer, printer_channel_close_reason()); }

std::uint16_t status_of_open_error(int error) {
    for (const ErrorStatus& row : kOpenErrors) {
        if (row.error == error) return row.status;
    }
    return kOtherOpenError;
}

std::uint16_t printer_open(const char* path, bool create) {
    printer_close();
    g_tried.clear();
    g_named = true;
    return take(path, open_device_printer(path, create, connect_deadline()));
}

bool printer_is_open() { return printer_channel_is_open(); }

bool printer_is_device() { return printer_channel_is_device(); }

std::uint16_t printer_close() { return printer_channel_close(); }

void printer_flush_from_signal() { printer_channel_flush_from_signal(); }

[[gnu::hot]] void PRINTER_LINE(char c) { printer_channel_line(c); } // hot: see printer_channel_line

} // namespace platform
