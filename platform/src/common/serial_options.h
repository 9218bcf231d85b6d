// The settings a printer name may give a serial line: speed, data bits, parity, stop bits and
// flow control, written as serial:PATH?baud=9600+bits=8 (the options joined by + or &) or in
// the form of the Windows mode command, COM1:9600,n,8,1. What a name does not set keeps the
// line's own value. Plain text rules, the same on every system; each system's
// printer_serial.cpp puts them on its line.
#ifndef PLATFORM_COMMON_SERIAL_OPTIONS_H
#define PLATFORM_COMMON_SERIAL_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class SerialParity { none, even, odd };

enum class SerialFlow {
    none,    // no flow control
    xonxoff, // the printer sends XOFF (DC3) to pause and XON (DC1) to go on
    rtscts,  // hardware handshake on RTS and CTS
    dtrdsr,  // hardware handshake on DTR and DSR
};

struct SerialOptions {
    std::optional<std::uint32_t> baud;
    std::optional<int> bits; // 7 or 8
    std::optional<SerialParity> parity;
    std::optional<int> stop; // 1 or 2
    std::optional<SerialFlow> flow;

    bool operator==(const SerialOptions&) const = default;
};

// The options' form, for the notes that list them.
inline constexpr std::string_view kSerialForm =
    "serial:PATH?baud=N+bits=7|8+parity=none|even|odd+stop=1|2+flow=none|xonxoff|rtscts|dtrdsr";

// Reads the options after the '?' of serial:PATH?...: name=value pairs joined by '+' or '&',
// names and values in any case, each name at most once. The speed is one of the standard
// serial speeds (50 to 4000000). Empty text sets nothing. nullopt when any option is
// unknown, repeated or has a value it cannot take.
std::optional<SerialOptions> parse_serial_options(std::string_view text);

// Reads the Windows mode command's form after "COMn:": speed[,parity[,bits[,stop[,flow]]]],
// fields left empty keeping the line's value. The speed may be written in full or, as the
// mode command allows, by its first two digits (96 for 9600, 11 for 110); parity n, e or o;
// flow x (XON/XOFF), p (hardware, RTS/CTS) or n (none). nullopt when it does not follow
// the form.
std::optional<SerialOptions> parse_mode_options(std::string_view text);

// Whether a speed is one of the standard serial speeds.
bool is_standard_baud(std::uint32_t baud);

// For a name that Windows reserves for a device (COM1-COM9, LPT1-LPT9, PRN, AUX, in any
// case, with or without a final colon), the name the same port has on Linux (/dev/ttyS0 for
// COM1, /dev/lp0 for LPT1 and PRN); nullopt for any other name.
std::optional<std::string> linux_name_of_windows_device(std::string_view name);

// True when the name begins with a URI scheme (a letter, then letters, digits, '+', '-' or
// '.', then ':') other than those the printer names use (socket, cups, printer, serial):
// lpd:raw, ipp://host, C:\out. A path that begins with '/' or '.' has none.
bool has_unknown_scheme(std::string_view name);

} // namespace platform

#endif
