// Start-up and end of the process over each system's hooks (process_front.h).
#include "process_front.h"

#include "failure_report.h"
#include "io_status.h"
#include "printer_front.h"

#include <platform/console.h>
#include <platform/printer.h>
#include <platform/process.h>

#include <cstdlib>

namespace platform {

namespace {

// Closes the printer channel; one that could not hand everything over or have it confirmed
// ends the process with the failure report.
void close_printer_or_fail() {
    const std::uint16_t status = printer_close();
    process_after_printer_close();
    if (status != 0) {
        // The report starts on a line of its own, as every message does: the interactive
        // counter leaves the cursor after its digits.
        if (process_console_open() && CURSOR_COLUMN() != 1) CONSOLE_LINE_END();
        fail_with_report(status, printer_close_note());
    }
}

} // namespace

void fail_with_report(std::uint16_t status, std::string_view note) {
    printer_close();
    process_restore_console();
    process_write_standard(StandardChannel::output, failure_report_text(status));
    process_write_standard(StandardChannel::error, note);
    std::exit(kFailureExitCode);
}

void START_UP() {
    require_console();
    const std::uint16_t status = printer_open_prn();
    if (status != 0) fail_with_report(status, printer_failure_note());
}

void PRINTER_FINISH() { close_printer_or_fail(); }

void END_PROCESS(std::uint8_t code) {
    set_io_status(0);
    close_printer_or_fail();
    process_restore_console();
    std::exit(code);
}

} // namespace platform
