// The forms of a printer name: a path, socket://HOST[:PORT] for a raw network printer,
// lpd://HOST[:PORT]/QUEUE for an LPD print server, ipp:// or ipps://HOST[:PORT]/PATH for an
// IPP printer, cups:QUEUE or printer:QUEUE for the system's print queue, and
// serial:PATH?OPTIONS or COMn:9600,n,8,1 for a printer on a serial line.
#ifndef PLATFORM_COMMON_PRINTER_ADDRESS_H
#define PLATFORM_COMMON_PRINTER_ADDRESS_H

#include "serial_options.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PrinterForm {
    path,      // a device, FIFO, socket or file; `name` is the path
    socket,    // raw TCP printer; `name` is the host (IPv6 without brackets), `port` the port
    queue,     // the system's print queue; `name` is the queue
    lpd,       // an LPD print server; `name` and `port` as for socket, `path` the server's queue
    ipp,       // an IPP printer; `name` and `port` as for socket, `path` the printer's path from "/"
    ipps,      // the same over TLS
    malformed, // begins as one of the forms above but does not follow it
    serial,    // a serial line; `name` is its path (COMn on Windows), `serial` its settings
};

struct PrinterAddress {
    PrinterForm form = PrinterForm::path;
    std::string name;
    std::string port;
    std::string path = {}; // the server's queue (lpd)
    // The serial form's settings; nullopt when its path or options do not follow the form.
    std::optional<SerialOptions> serial = {};
};

// The raw printing port of network printers, used when socket:// names none.
inline constexpr std::string_view kRawPrinterPort = "9100";

// Reads a printer name. "socket://" (any case) followed by a host name, an IPv4 address or
// a bracketed IPv6 address, an optional ":PORT" (1 to 65535) and an optional "/"; "cups:"
// or "printer:" (any case) followed by a queue name (printable characters other than
// blank / \ ? # ' "; after "printer:" also blanks between words and \, as Windows names
// its queues), both meaning the system's print queue of that name.
// "lpd://" (any case) followed by the host and optional ":PORT" (515 when none) as for
// socket://, then "/" and the server's queue name (printable characters other than blank
// / \ ? # ' ").
// "ipp://" or "ipps://" (any case) followed by the host and optional ":PORT" (631 when none)
// as for socket://, then the printer's path from its "/" (printable characters other than
// blank \ ? # ' ").
// "serial:" (any case) followed by a path and an optional "?" with the settings
// (parse_serial_options); "COM1:" to "COM9:" (any case) followed by the settings in the mode
// command's form (parse_mode_options).
// Any other text is a path.
PrinterAddress parse_printer_address(std::string_view text);

} // namespace platform

#endif
