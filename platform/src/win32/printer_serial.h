// Printers on a serial port (COM1 to COM9, \\.\COMn), for printer_device.cpp, which meets the
// port names among the device names.
#ifndef PLATFORM_WIN32_PRINTER_SERIAL_H
#define PLATFORM_WIN32_PRINTER_SERIAL_H

#include "common/printer_kind.h"

#include <optional>
#include <string>

namespace platform {

// Opens a port name (COM1 to COM9, with or without a colon, or \\.\COMn) as a serial line
// with its own settings. nullopt for any other name, or when the device does not answer as
// a serial port (a prefix's com1 that links to a file): it is then a plain device.
std::optional<PrinterOpening> open_port_printer(const std::string& name, Deadline deadline);

} // namespace platform

#endif
