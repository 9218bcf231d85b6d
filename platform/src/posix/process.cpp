// Start-up and end of the process: console bound, printer channel opened and closed,
// terminal restored.
#include "console_state.h"
#include "failure_report.h"
#include "io_status.h"
#include "printer.h"
#include "terminal.h"

#include <platform/console.h>

#include <cstdlib>

namespace platform {

void START_UP() {
    ensure_console();
    const std::uint16_t status = printer_open_prn();
    if (status != 0) {
        fail_with_report(status);
    }
}

void END_PROCESS(std::uint8_t code) {
    set_io_status(0);
    const std::uint16_t status = printer_close();
    if (status != 0) {
        fail_with_report(status);
    }
    terminal::restore();
    std::exit(code);
}

} // namespace platform
