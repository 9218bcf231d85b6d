// The printer channel LST on this system: which printer stands for "PRN", and how it is
// opened. The channel's own rules are common/printer_channel's.
#ifndef PLATFORM_POSIX_PRINTER_H
#define PLATFORM_POSIX_PRINTER_H

#include <cstdint>
#include <string>

namespace platform {

// Opens LST on "PRN": the printer named in ZELTRO_PRN when it is set and not blank (a path,
// created or truncated when it is not a device; socket://HOST[:PORT]; cups:QUEUE or
// printer:QUEUE), otherwise the first of the default devices that exists and has a printer
// behind it (never created). Returns the I/O status code of the failure, or 0.
std::uint16_t printer_open_prn();

// After printer_open_prn failed: one line for standard error naming each printer tried and
// what it gave, a hint that fits, and the variable that chooses the printer.
std::string printer_failure_note();

// After printer_close failed: one line for standard error naming the printer and the reason.
std::string printer_close_note();

// Opens LST for writing on `path`. `create` allows creating (or truncating) a path that is
// not a device; the default device is opened without it. Returns the I/O status code of the
// failure, or 0. A FIFO with no reader is waited for briefly, then counts as a device that is
// not ready (152).
std::uint16_t printer_open(const char* path, bool create);

// True while LST is open.
bool printer_is_open();

// True when LST writes each line straight to the printer (character devices, FIFOs,
// sockets, terminals, network printers, print queues); false when lines collect in the
// buffer (regular files).
bool printer_is_device();

// Hands any buffered bytes to the printer, waits until it confirms them, and releases it.
// Returns 101 when something counted did not reach it, 0 otherwise (also when LST was not
// open).
std::uint16_t printer_close();

// Hands buffered bytes to the printer with async-signal-safe calls only: for signal handlers.
void printer_flush_from_signal();

// The I/O status code for an errno met while opening.
std::uint16_t status_of_open_error(int error);

} // namespace platform

#endif
