// The printer channel LST on this system: its opening and close are the common front's
// (common/printer_front.h), its rules common/printer_channel's; here what only POSIX has.
#ifndef PLATFORM_POSIX_PRINTER_H
#define PLATFORM_POSIX_PRINTER_H

#include "common/printer_front.h"

#include <cstdint>

namespace platform {

// Hands buffered bytes to the printer with async-signal-safe calls only: for signal handlers.
void printer_flush_from_signal();

// The I/O status code for an errno met while opening.
std::uint16_t status_of_open_error(int error);

} // namespace platform

#endif
