// What the Windows kinds of printer share beyond the channel's PrinterKind interface: the
// status and the words for a Windows error, and the list of the system's print queues.
#ifndef PLATFORM_WIN32_PRINTER_KINDS_H
#define PLATFORM_WIN32_PRINTER_KINDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The names of the system's print queues, at most `most` of them, the default one first and
// followed by " (default)"; empty when there are none or the spooler cannot say.
std::vector<std::string> print_queue_names(std::size_t most);

// The I/O status code for a Windows error number met while opening: the number itself,
// except 19 to 31 (device not ready, general failure and the like) which become 150 to
// 162, and a sharing violation (32) which becomes 5.
std::uint16_t status_of_open_error(std::uint32_t error);

// The system's text for a Windows (or Winsock) error number, on one line, without the final
// full stop.
std::string system_error_text(std::uint32_t error);

} // namespace platform

#endif
