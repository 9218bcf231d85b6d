// How long the printer channel waits for a printer. The values live in an object file of
// their own, so that a test program can link its own values in their place.
#ifndef PLATFORM_WIN32_PRINTER_SETTINGS_H
#define PLATFORM_WIN32_PRINTER_SETTINGS_H

namespace platform {

// How long a line may wait to be handed to a printer before it counts as refused, and how
// long the end may wait for the printer to confirm everything, in milliseconds.
int printer_stall_limit_ms();

// How long connecting to a network printer may take, in milliseconds.
int printer_connect_limit_ms();

} // namespace platform

#endif
