// Raw network printers: a TCP connection to HOST:PORT (socket:// printer names).
#ifndef PLATFORM_POSIX_PRINTER_SOCKET_H
#define PLATFORM_POSIX_PRINTER_SOCKET_H

#include <cstdint>
#include <string>

namespace platform {

// Connects to the printer at host and port over IPv4 or IPv6, trying each address the name
// has until one answers, within limit_ms in all. Returns a non-blocking descriptor, or -1
// with the I/O status in `status` and the reason in words in `reason`. A host name that
// cannot be looked up gives 2; a printer that refuses, cannot be reached or does not
// answer in time gives 152 (device not ready); other errors map as open errors do.
int connect_printer_socket(const std::string& host, const std::string& port, int limit_ms, std::uint16_t& status,
                           std::string& reason);

} // namespace platform

#endif
