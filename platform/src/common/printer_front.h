// The printer channel LST as the process opens it, the same on every system: the printer
// named in ZELTRO_PRN, else the system's default devices in order; what was tried, for the
// note on standard error; the channel's bounds; the close at the end of the process. Each
// system's printer.cpp supplies the hooks below (how the channel is started under its
// signal or console handlers, which devices it tries by default, which queues a note
// names), its close (under whatever lock its handlers need) and PRINTER_LINE.
#ifndef PLATFORM_COMMON_PRINTER_FRONT_H
#define PLATFORM_COMMON_PRINTER_FRONT_H

#include "printer_bounds.h"
#include "printer_channel.h"
#include "printer_kind.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Opens LST on "PRN": the printer named in ZELTRO_PRN when it is set and not blank (a path,
// created or emptied when it is not a device; socket://HOST[:PORT]; cups:QUEUE or
// printer:QUEUE), otherwise the first of the default devices that exists and has a printer
// behind it (never created). An open channel is closed first. Returns the I/O status code of
// the failure, or 0.
std::uint16_t printer_open_prn();

// After printer_open_prn failed: one line for standard error naming each printer tried and
// what it gave, a hint that fits, the variable that chooses the printer and, where the
// system has them, its print queues.
std::string printer_failure_note();

// After printer_close failed: one line for standard error naming the printer and the reason.
std::string printer_close_note();

// Opens LST for writing on `path`. `create` allows creating (or truncating) a path that is
// not a device; a default device is opened without it. Returns the I/O status code of the
// failure, or 0.
std::uint16_t printer_open(const char* path, bool create);

// True while LST is open.
bool printer_is_open();

// True when LST hands each line to the printer at once; false when lines collect in the
// buffer (a file).
bool printer_is_device();

// The channel's bounds (the system's printer_settings, which a test build replaces).
PrinterLimits printer_limits();

// Each system's printer.cpp:
// Hands the opened printer to the channel (printer_channel_start) with the system's
// handlers in place.
void printer_os_start(std::unique_ptr<PrinterKind> kind, const PrinterLimits& limits);
// The devices tried in order when ZELTRO_PRN is not set.
std::span<const char* const> printer_os_default_devices();
// The system's print queues for the note when no printer could be opened (none where the
// system cannot list them).
std::vector<std::string> printer_os_queues_for_note();
// Hands any buffered bytes to the printer, waits until it confirms them, and releases it.
// Returns 101 when something counted did not reach it, 0 otherwise (also when LST was not
// open).
std::uint16_t printer_close();

} // namespace platform

#endif
