// The printer channel's defaults: the first parallel port, then the first USB printer;
// the bounds of common/printer_bounds.h.
#include "printer_settings.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<const char*, 2> kDefaultPrinters = {"/dev/lp0", "/dev/usb/lp0"};
constexpr const char* kCupsLibrary = "libcups.so.2";

} // namespace

std::span<const char* const> default_printer_paths() { return kDefaultPrinters; }

int printer_stall_limit_ms() { return kPrinterStallLimitMs; }

int printer_connect_limit_ms() { return kPrinterConnectLimitMs; }

const char* cups_library_file() { return kCupsLibrary; }

} // namespace platform
