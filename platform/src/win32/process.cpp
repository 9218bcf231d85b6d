// Start-up and end of the process: console bound, printer channel opened and closed; and the
// end by the failure report.
#include "console_state.h"
#include "printer.h"

#include "common/failure_report.h"
#include "common/io_status.h"

#include <platform/console.h>

#include <cstdlib>
#include <string>

namespace platform {

void fail_with_report(std::uint16_t status) {
    printer_close();
    const std::string report = failure_report_text(status);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    std::exit(kFailureExitCode);
}

void START_UP() {
    ensure_console();
    const std::uint16_t status = printer_open_prn();
    if (status != 0) fail_with_report(status);
}

void END_PROCESS(std::uint8_t code) {
    set_io_status(0);
    const std::uint16_t status = printer_close();
    if (status != 0) fail_with_report(status);
    std::exit(code);
}

} // namespace platform
