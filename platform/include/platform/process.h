// The life of the process over the platform layer: start-up and the end of the process.
//
// Plain functions, implemented by each platform as console.h says. Bodies: each system's
// process.cpp.
#ifndef PLATFORM_PROCESS_H
#define PLATFORM_PROCESS_H

#include <cstdint>

namespace platform {

// Binds the console and opens the printer channel. No console: a line on standard error
// and exit code 1 (the only routine that ends the process for want of a console). A printer channel that cannot be opened: the failure report on standard
// output and exit code 217. Returns only when both are ready.
void START_UP();
// Clears the I/O status, closes the printer channel (handing over buffered bytes), puts
// the terminal back as it was found, and ends the process with code (217 instead when the
// close fails).
[[noreturn]] void END_PROCESS(std::uint8_t code);

} // namespace platform

#endif
