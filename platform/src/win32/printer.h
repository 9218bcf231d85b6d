// The printer channel LST on Windows: its opening and close are the common front's
// (common/printer_front.h), its rules common/printer_channel's; here what only Windows has.
#ifndef PLATFORM_WIN32_PRINTER_H
#define PLATFORM_WIN32_PRINTER_H

#include "common/printer_front.h"

#include <cstdint>

namespace platform {

// Opens LST for writing on `name` (a device name or a file, made or emptied). Returns the
// I/O status code of the failure, or 0.
std::uint16_t printer_open(const char* name);

// The operator is about to be asked for a key: what the printer holds goes out now.
void printer_settle_before_key();

} // namespace platform

#endif
