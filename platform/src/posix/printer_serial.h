// Printers on a serial line (a terminal device: /dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal),
// and the printer names that are no path on this system (COM1, lpd:raw), for
// printer_device.cpp, which meets them among the paths.
#ifndef PLATFORM_POSIX_PRINTER_SERIAL_H
#define PLATFORM_POSIX_PRINTER_SERIAL_H

#include "common/printer_kind.h"

#include <optional>
#include <string>

namespace platform {

// Opens the device at `path` as a serial line when it is a terminal device, with the line's
// own settings but raw. nullopt when it is not a terminal, or when it could not be opened
// and nothing tells that it is one (the caller opens it as a device then).
std::optional<PrinterOpening> open_terminal_printer(const std::string& path, Deadline deadline);

// The refusal of a name that would be a file here but means a device, a path or a printer
// form elsewhere: a Windows device name (COM1, LPT1, PRN, AUX) or a scheme no printer form
// has (lpd:raw). nullopt for any other name.
std::optional<PrinterOpening> refuse_foreign_name(const std::string& name);

} // namespace platform

#endif
