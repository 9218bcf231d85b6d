// The printer channel LST on Windows: which printer stands for "PRN", and how it is opened.
// The channel's own rules are common/printer_channel's.
#ifndef PLATFORM_WIN32_PRINTER_H
#define PLATFORM_WIN32_PRINTER_H

#include <cstdint>
#include <string>

namespace platform {

// Opens LST on "PRN": the printer named in ZELTRO_PRN when it is set and not blank (a
// device name or path, made or emptied when it is a file; socket://HOST[:PORT];
// printer:NAME or cups:NAME for a Windows print queue), otherwise the device "PRN". Returns
// the I/O status code of the failure, or 0.
std::uint16_t printer_open_prn();

// After printer_open_prn failed: one line for standard error naming the printer tried, the
// reason, a hint, the variable that chooses the printer and the system's print queues.
std::string printer_failure_note();

// After printer_close failed: one line for standard error naming the printer and the reason.
std::string printer_close_note();

// Opens LST for writing on `name` (a device name or a file, made or emptied). Returns the
// I/O status code of the failure, or 0.
std::uint16_t printer_open(const char* name);

// True when LST hands each line to the printer at once; false when lines collect in the
// buffer (a file).
bool printer_is_device();

// The operator is about to be asked for a key: what the printer holds goes out now.
void printer_settle_before_key();

// Hands any buffered bytes to the printer, waits until it confirms them, and releases it.
// Returns 101 when something counted did not reach it, 0 otherwise (also when LST was not
// open).
std::uint16_t printer_close();

} // namespace platform

#endif
