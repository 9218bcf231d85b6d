// The printer channel LST: the device "PRN", its 256-byte buffer and its status.
#ifndef PLATFORM_WIN32_PRINTER_H
#define PLATFORM_WIN32_PRINTER_H

#include <cstdint>

namespace platform {

// Opens LST on the device "PRN". Returns the I/O status code of the failure, or 0.
std::uint16_t printer_open_prn();

// Opens LST for writing on `name` (a device name or a file, created or truncated). Returns
// the I/O status code of the failure, or 0.
std::uint16_t printer_open(const char* name);

// True when LST hands each line straight to the device (a character device); false when
// lines collect in the buffer.
bool printer_is_device();

// Hands any buffered bytes to the device and releases it. Returns 101 when the bytes were
// refused, 0 otherwise (also when LST was not open).
std::uint16_t printer_close();

// The I/O status code for a Windows error number met while opening: the number itself,
// except 19 to 31 (device not ready, general failure and the like) which become 150 to
// 162, and a sharing violation (32) which becomes 5.
std::uint16_t status_of_open_error(std::uint32_t error);

} // namespace platform

#endif
