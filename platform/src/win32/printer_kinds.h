// The kinds of printer the Windows channel reaches: a device or file through CreateFileA, a
// raw network printer through Winsock, a print queue through the spooler. Each opens from a
// parsed printer name and then meets the channel's PrinterKind interface.
#ifndef PLATFORM_WIN32_PRINTER_KINDS_H
#define PLATFORM_WIN32_PRINTER_KINDS_H

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The monotonic clock the deadlines are read on, in milliseconds.
Deadline printer_clock_ms();

// A device name or a path: "PRN", LPT1-LPT9, COM1-COM9, \\SERVER\SHARE, \\.\pipe\NAME or a
// file. `create` makes or empties a file; the default "PRN" is opened as it is.
PrinterOpening open_device_printer(const std::string& name, bool create);

// socket://HOST[:PORT]: a TCP connection over IPv4 or IPv6, made within the connect limit.
PrinterOpening open_socket_printer(const PrinterAddress& address);

// printer:NAME: a RAW job on the Windows print queue NAME.
PrinterOpening open_queue_printer(const PrinterAddress& address);

// The names of the system's print queues, at most `most` of them, the default one first and
// followed by " (default)"; empty when there are none or the spooler cannot say.
std::vector<std::string> print_queue_names(std::size_t most);

// The I/O status code for a Windows error number met while opening: the number itself,
// except 19 to 31 (device not ready, general failure and the like) which become 150 to
// 162, and a sharing violation (32) which becomes 5.
std::uint16_t status_of_open_error(std::uint32_t error);

// The system's text for a Windows error number, on one line, without the final full stop.
std::string system_error_text(std::uint32_t error);

} // namespace platform

#endif
