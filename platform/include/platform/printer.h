// The printer channel LST of the platform layer and the I/O status shared by every text
// channel.
//
// Plain functions, implemented by each platform as console.h says. Bodies: each system's
// printer.cpp (PRINTER_LINE) and process.cpp (PRINTER_FINISH) over
// src/common/printer_channel.cpp; src/common/io_status.cpp (TAKE_IO_STATUS).
#ifndef PLATFORM_PRINTER_H
#define PLATFORM_PRINTER_H

#include <cstdint>

namespace platform {

// Writes c and CR LF to the printer channel. Never fails itself: a refused line leaves the
// I/O status at 101. Does nothing while the I/O status is not 0.
void PRINTER_LINE(char c);
// Returns the shared I/O status and resets it to 0.
std::uint16_t TAKE_IO_STATUS();
// Hands every line over and closes the printer channel, waiting within the stall bound
// until the printer has confirmed them all (a network printer's acknowledgements, a print
// queue's job). A printer that does not confirm ends the process at once with the failure
// report (exit 217), so nothing after this call can say the lines arrived when they did not.
void PRINTER_FINISH();

} // namespace platform

#endif
