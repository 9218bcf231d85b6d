// The printer channel LST: the device standing for "PRN", its 256-byte buffer and its status.
#ifndef PLATFORM_POSIX_PRINTER_H
#define PLATFORM_POSIX_PRINTER_H

#include <cstdint>
#include <string>

namespace platform {

// Opens LST on "PRN": the printer named in ZELTRO_PRN when set and not empty (a path,
// created or truncated when it is not a device; socket://HOST[:PORT]; cups:QUEUE),
// otherwise the first of the default devices that exists (never created). Returns the I/O
// status code of the failure, or 0.
std::uint16_t printer_open_prn();

// After printer_open_prn failed: one line for standard error naming the printer tried, the
// reason, and the variable that chooses another printer.
std::string printer_failure_note();

// Opens LST for writing on `path`. `create` allows creating (or truncating) a path that is
// not a device; the default device is opened without it. Returns the I/O status code of the
// failure, or 0. A FIFO with no reader is waited for briefly, then counts as a device that is
// not ready (152).
std::uint16_t printer_open(const char* path, bool create);

// True while LST is open.
bool printer_is_open();

// True when LST writes each line straight to the device (character devices, FIFOs, sockets,
// terminals, network printers); false when lines collect in the buffer (regular files) or
// go into a CUPS job.
bool printer_is_device();

// Hands any buffered bytes to the device and releases it. Returns 101 when the bytes were
// refused, 0 otherwise (also when LST was not open).
std::uint16_t printer_close();

// The operator is about to be asked for a key: a print queue ends its job so that the lines
// print now.
void printer_settle();

// Hands buffered bytes to the device with write() only: for signal handlers.
void printer_flush_from_signal();

// The I/O status code for an errno met while opening.
std::uint16_t status_of_open_error(int error);

} // namespace platform

#endif
