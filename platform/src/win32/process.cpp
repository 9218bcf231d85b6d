// Start-up and end of the process: console bound, printer channel opened and closed; and the
// end by the failure report.
#include "console_state.h"
#include "printer.h"

#include "common/failure_report.h"
#include "common/io_status.h"

#include <platform/console.h>
#include <platform/printer.h>
#include <platform/process.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

namespace {

void write_to(DWORD standard_handle, std::string_view bytes) {
    DWORD written = 0;
    if (!bytes.empty()) {
        WriteFile(GetStdHandle(standard_handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

} // namespace

void fail_with_report(std::uint16_t status, std::string_view note) {
    printer_close();
    write_to(STD_OUTPUT_HANDLE, failure_report_text(status));
    write_to(STD_ERROR_HANDLE, note);
    std::exit(kFailureExitCode);
}

void START_UP() {
    require_console();
    const std::uint16_t status = printer_open_prn();
    if (status != 0) fail_with_report(status, printer_failure_note());
}

namespace {

// Closes the printer channel; one that could not hand everything over or have it confirmed
// ends the process with the failure report.
void close_printer_or_fail() {
    const std::uint16_t status = printer_close();
    if (status != 0) {
        // The report starts on a line of its own, as every message does: the interactive
        // counter leaves the cursor after its digits.
        if (console_available() && CURSOR_COLUMN() != 1) CONSOLE_LINE_END();
        fail_with_report(status, printer_close_note());
    }
}

} // namespace

void PRINTER_FINISH() { close_printer_or_fail(); }

void END_PROCESS(std::uint8_t code) {
    set_io_status(0);
    close_printer_or_fail();
    std::exit(code);
}

} // namespace platform
