// Where the printer channel looks for a printer when none is named, and how long it waits
// for one. The values live in an object file of their own, so that a test program can link
// its own values in their place.
#ifndef PLATFORM_POSIX_PRINTER_SETTINGS_H
#define PLATFORM_POSIX_PRINTER_SETTINGS_H

#include "common/printer_bounds.h"

#include <span>

namespace platform {

// The devices tried in order when ZELTRO_PRN is not set: the first that exists is used;
// when none exists, the first one's open error is reported.
std::span<const char* const> default_printer_paths();

// The file name of libcups, loaded when a print queue is opened.
const char* cups_library_file();

} // namespace platform

#endif
