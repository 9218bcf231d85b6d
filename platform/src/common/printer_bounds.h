// How long the printer channel waits for a printer, the same on every system: a line not
// handed over within the stall limit is refused, and opening a printer (connecting to it
// again) may take the connect limit. Each system's printer_settings.cpp answers with these
// values; a test build links its own answers in their place.
#ifndef PLATFORM_COMMON_PRINTER_BOUNDS_H
#define PLATFORM_COMMON_PRINTER_BOUNDS_H

namespace platform {

inline constexpr int kPrinterStallLimitMs = 10000;
inline constexpr int kPrinterConnectLimitMs = 10000;

// How long a line may wait to be handed to a printer before it counts as refused, and how
// long the end may wait for the printer to confirm everything, in milliseconds.
int printer_stall_limit_ms();

// How long opening a printer, or connecting to a network printer, may take, in milliseconds.
int printer_connect_limit_ms();

} // namespace platform

#endif
