// The printer channel's bounds: those of common/printer_bounds.h.
#include "printer_settings.h"

namespace platform {

int printer_stall_limit_ms() { return kPrinterStallLimitMs; }

int printer_connect_limit_ms() { return kPrinterConnectLimitMs; }

} // namespace platform
