// The printer channel LST on POSIX systems: the hooks of the common front (printer_front.h).
// The default devices come from printer_settings; a reader gone away or a file grown to the
// size limit refuses the line instead of ending the process; the signal handlers hand what
// the channel holds to the printer, or leave the signal to the main flow for a printer that
// ends its output there.
#include "printer.h"

#include "printer_settings.h"
#include "terminal.h"

#include "common/printer_channel.h"
#include "common/printer_front.h"
#include "common/printer_kind.h"

#include <platform/attributes.h>
#include <platform/printer.h>

#include <array>
#include <cerrno>
#include <csignal>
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

} // namespace

// SIGPIPE and SIGXFSZ are ignored (a reader gone away, or a file grown to the size limit,
// refuses the line instead of ending the process), and the signal handlers hand the buffer
// over. A printer that cannot end its output from a signal handler has the signal left to
// the main flow, which ends it through the channel.
void printer_os_start(std::unique_ptr<PrinterKind> kind, const PrinterLimits& limits) {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    printer_channel_start(std::move(kind), limits);
    terminal::set_signal_flush(printer_flush_from_signal);
    terminal::set_signal_finish(printer_channel_finishes_after_signal() ? printer_channel_finish_after_signal
                                                                        : nullptr);
    terminal::set_signal_stop(printer_channel_stop_from_signal);
}

std::span<const char* const> printer_os_default_devices() { return default_printer_paths(); }

std::vector<std::string> printer_os_queues_for_note() { return {}; }

std::uint16_t status_of_open_error(int error) {
    for (const ErrorStatus& row : kOpenErrors) {
        if (row.error == error) return row.status;
    }
    return kOtherOpenError;
}

// A signal during the close is still left to the main flow, which acts on it afterwards.
std::uint16_t printer_close() {
    const std::uint16_t status = printer_channel_close();
    terminal::set_signal_finish(nullptr);
    return status;
}

void printer_flush_from_signal() { printer_channel_flush_from_signal(); }

ZELTRO_HOT void PRINTER_LINE(char c) { printer_channel_line(c); } // hot: see printer_channel_line

} // namespace platform
