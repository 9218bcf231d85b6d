// The printer channel's defaults: the first parallel port, then the first USB printer;
// ten seconds for a stuck printer and for a network printer to answer.
#include "printer_settings.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<const char*, 2> kDefaultPrinters = {"/dev/lp0", "/dev/usb/lp0"};
constexpr int kStallLimitMs = 10000;
constexpr int kConnectLimitMs = 10000;
constexpr const char* kCupsLibrary = "libcups.so.2";

} // namespace

std::span<const char* const> default_printer_paths() { return kDefaultPrinters; }

int printer_stall_limit_ms() { return kStallLimitMs; }

int printer_connect_limit_ms() { return kConnectLimitMs; }

const char* cups_library_file() { return kCupsLibrary; }

} // namespace platform
