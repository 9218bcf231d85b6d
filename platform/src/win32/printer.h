// The printer channel LST on Windows: "PRN", or the printer ZELTRO_PRN names.
#ifndef PLATFORM_WIN32_PRINTER_H
#define PLATFORM_WIN32_PRINTER_H

#include <cstdint>
#include <string>

namespace platform {

// Opens LST on "PRN": the printer named in ZELTRO_PRN when set and not blank (a device name
// or path, made or emptied when it is a file; socket://HOST[:PORT]; printer:NAME or
// cups:NAME for a print queue), otherwise the device "PRN". Returns the I/O status code of
// the failure, or 0.
std::uint16_t printer_open_prn();

// After printer_open_prn failed: one line for standard error naming the printer tried, the
// reason, the system's print queues and the variable that chooses another printer.
std::string printer_failure_note();

// Opens LST for writing on `name` (a device name or a file, made or emptied). Returns the
// I/O status code of the failure, or 0.
std::uint16_t printer_open(const char* name);

// True when LST hands each line to the printer at once; false when lines collect in the
// buffer (a file).
bool printer_is_device();

// The operator is about to be asked for a key: whatever the printer still holds goes out.
void printer_settle();

// Hands any buffered bytes to the printer, waits for it to confirm them and releases it.
// Returns 101 when bytes were refused or not confirmed, 0 otherwise (also when LST was
// not open).
std::uint16_t printer_close();

} // namespace platform

#endif
