// The printer channel LST over a printer kind, the same rules on every system: a file's lines
// collect in the 256-byte buffer; a device, connection or job takes each line at once within
// the stall bound; the rest of a line taken in part goes out first and completes that line
// when it is fed again; what a network printer has not acknowledged when its connection is
// lost goes out again first, once, on the next connection; the end waits, within the bound,
// until the printer confirms everything. The front (printer_front.cpp) opens the kind and
// hands it over here through each system's printer.cpp, which defines PRINTER_LINE over
// printer_channel_line (with whatever lock its signal or console handlers need).
#ifndef PLATFORM_COMMON_PRINTER_CHANNEL_H
#define PLATFORM_COMMON_PRINTER_CHANNEL_H

#include "printer_bounds.h"
#include "printer_kind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PrinterLimits {
    int stall_ms = kPrinterStallLimitMs;     // a line not handed over within this time is refused
    int connect_ms = kPrinterConnectLimitMs; // opening a printer, and connecting again, may take this long
};

// Starts the channel on an opened printer; the channel owns it. An open channel is closed
// first.
void printer_channel_start(std::unique_ptr<PrinterKind> kind, const PrinterLimits& limits);

// True while the channel is open.
bool printer_channel_is_open();

// True when each line goes to the printer at once (no 256-byte buffer).
bool printer_channel_is_device();

// Sends the mark and CR LF. A line the printer did not take sets the I/O status to 101; a
// closed channel sets 103; nothing happens while the status is set.
void printer_channel_line(char mark);

// What ends the run when the kind says that it cannot go on (run_cannot_go_on()): called at
// the refused line instead of asking the operator, it closes the channel, which then fails,
// and ends the process with the failure report (the front sets PRINTER_FINISH).
void printer_channel_set_run_end(void (*end)());

// The operator is about to be asked for a key: the printer gets what the kind holds.
void printer_settle();

// Hands over what is buffered, waits within the bound until the printer confirms it all,
// and releases the printer. Returns 0, or 101 when something counted did not reach it.
// A line that was refused and never fed again is not completed: it was never counted.
std::uint16_t printer_channel_close();

// After printer_channel_close failed: the printer's reason in words.
std::string printer_channel_close_reason();

// The one line for standard error when the close failed: the printer and the reason.
std::string printer_close_note(std::string_view printer, std::string_view reason);

// The buffered bytes to the printer, from a signal handler (async-signal-safe as far as the
// kind's own hand-over is).
void printer_channel_flush_from_signal();

// True when the printer open now ends its output in the main flow after a terminating
// signal (PrinterKind::finishes_after_signal).
bool printer_channel_finishes_after_signal();

// After a terminating signal, in the main flow: the channel is closed as at the end, so that
// the printer gets the lines fed (what a lost job did not confirm goes into a new one, and
// a queue ends its job).
void printer_channel_finish_after_signal();

// The process is being stopped (true) or continued (false), from a signal handler: the kind
// puts a device's settings back meanwhile (async-signal-safe as far as the kind's is).
void printer_channel_stop_from_signal(bool stopped);

// The advice for a hint, in words.
std::string_view printer_hint_text(PrinterHint hint);

// A printer tried at start-up and why it could not be opened.
struct PrinterTried {
    std::string name;
    std::string reason;
};

// The one line for standard error when no printer could be opened: each printer tried with
// what it gave, one hint, and ZELTRO_PRN. `named` is true when the printer came from
// ZELTRO_PRN, false when the default devices were tried. `queues`, when there are any, are
// the system's print queues, named in the printer:NAME form the user can copy.
std::string printer_failure_note(const std::vector<PrinterTried>& tried, PrinterHint hint, bool named,
                                 const std::vector<std::string>& queues = {});

// A text as it may be shown on a terminal: control bytes (C0, DEL, C1 as a byte and in its
// UTF-8 form) become '?', so that no name can carry terminal commands.
std::string printable_for_terminal(std::string_view text);

// The variable that names the printer.
inline constexpr std::string_view kPrinterVariable = "ZELTRO_PRN";

// True when a ZELTRO_PRN value names no printer: unset, empty or blanks only.
bool printer_variable_unset(const char* value);

} // namespace platform

#endif
