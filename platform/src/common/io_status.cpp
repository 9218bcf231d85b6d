// The I/O status shared by every text channel (console and printer).
#include "io_status.h"

#include <platform/printer.h>

namespace platform {

namespace {
std::uint16_t g_io_status = 0;
}

std::uint16_t io_status() { return g_io_status; }

void set_io_status(std::uint16_t status) { g_io_status = status; }

std::uint16_t TAKE_IO_STATUS() {
    std::uint16_t status = g_io_status;
    g_io_status = 0;
    return status;
}

} // namespace platform
