// What every kind of printer offers the printer channel: a device or file, a network
// printer, a print queue. Each operating system's folder has one implementation per kind
// (printer_device.cpp, printer_serial.cpp, printer_socket.cpp, printer_queue.cpp) and chooses among them in
// printer.cpp by the parsed printer name; the channel's own rules (the 256-byte buffer of a
// file, the tail of a line taken in part, what a network printer has not acknowledged, the
// stall bound, the failure note) sit once above this interface, in printer_channel.
#ifndef PLATFORM_COMMON_PRINTER_KIND_H
#define PLATFORM_COMMON_PRINTER_KIND_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct PrinterAddress;
struct SerialOptions;

// A moment on the monotonic clock, in milliseconds. Every kind and the channel read the
// same clock, printer_now_ms().
using Deadline = std::int64_t;

inline Deadline printer_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until the deadline, 0 when it has passed; at most what an int holds.
inline int printer_ms_left(Deadline deadline) {
    const Deadline left = deadline - printer_now_ms();
    constexpr Deadline kLongest = 24 * 60 * 60 * 1000;
    return left <= 0 ? 0 : static_cast<int>(left < kLongest ? left : kLongest);
}

// The stall bound of one hand-over: a deadline fixed when it is first needed, that is when
// a write would block, so that a hand-over the printer takes at once never reads the clock.
// One bound serves every piece of a line (what a lost connection left, the rest of a line
// taken in part, the line), as one deadline did.
class StallBound {
public:
    // limit_ms counted from the first wait.
    explicit StallBound(int limit_ms) : limit_ms_(limit_ms) {}

    // The deadline; the first call fixes it.
    Deadline deadline() {
        if (deadline_ == kNotFixed) deadline_ = printer_now_ms() + limit_ms_;
        return deadline_;
    }

    // Milliseconds left, as printer_ms_left.
    int ms_left() { return printer_ms_left(deadline()); }

    // The printer made progress (took or passed on bytes) during a wait: the next wait
    // counts the limit anew from then. For kinds that watch a queue drain while they wait.
    void progressed() { deadline_ = kNotFixed; }

private:
    static constexpr Deadline kNotFixed = std::numeric_limits<Deadline>::min();
    int limit_ms_;
    Deadline deadline_ = kNotFixed;
};

class PrinterKind {
public:
    virtual ~PrinterKind() = default;
    PrinterKind() = default;
    PrinterKind(const PrinterKind&) = delete;
    PrinterKind& operator=(const PrinterKind&) = delete;

    // True when lines collect in the channel's 256-byte buffer before they are handed over
    // (a file); false when each line is handed over at once (a device, a connection, a job).
    virtual bool buffered() const = 0;

    // Hands bytes over, waiting within the bound at most. Returns how many were taken: all
    // of them, none (refused) or a part. When fewer than all, reason() says why, and lost()
    // tells whether the connection or job is gone.
    virtual std::size_t send(const char* bytes, std::size_t size, StallBound& bound) = 0;

    // True when what send() took is the printer's for good, as with a device or a file
    // (never lost, confirmed() nullopt): the channel keeps nothing taken for sending again
    // and asks no confirmation, nor whether the printer is lost, before a line.
    virtual bool confirms_at_write() const { return false; }

    // Asked before every line: true when the printer can no longer take bytes on this
    // connection or job (the peer closed or reset it, the scheduler dropped the job). The
    // line is then refused, and reopen() is tried before the next one. Reading what the
    // printer sent meanwhile (status bytes) is this call's business too.
    virtual bool lost() { return false; }

    // Of the bytes taken since the connection or job was opened (or last reopened), how
    // many the printer itself is known to have (acknowledged by the peer, confirmed by the
    // scheduler); nullopt when the system cannot tell. Still answers after lost(): the
    // channel asks it then, and sends the rest again, first, after reopen().
    virtual std::optional<std::uint64_t> confirmed() const { return std::nullopt; }

    // Opens a new connection or job on the same printer after lost(); false when it cannot
    // within the deadline (reason() says why).
    virtual bool reopen(Deadline /*deadline*/) { return false; }

    // The operator is about to be asked for something (a key): whatever the kind still
    // holds goes to the printer now (a queue ends its job so that the line prints).
    virtual void settle(Deadline /*deadline*/) {}

    // Ends the output: waits until the printer confirms every byte taken since the last
    // open, until the deadline at most. True when confirmed. False as well when any
    // connection of this printer ended in a way that may have lost bytes the printer had
    // already confirmed (a reset without the printer's own orderly close first): those
    // bytes cannot be told apart, so the run cannot be confirmed.
    virtual bool finish(Deadline deadline) = 0;

    // The process is being ended by a signal: hands `bytes` (the channel's buffer, possibly
    // empty) and anything the kind holds to the printer, with async-signal-safe calls only.
    virtual void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) {}

    // The process is being stopped (Ctrl+Z: `stopped` true) or continued (false): a kind that
    // changed a device's settings puts them back while the process is stopped and sets its
    // own again after, with async-signal-safe calls only.
    virtual void stop_from_signal(bool /*stopped*/) {}

    // The system's reason in words for the last failure.
    virtual std::string reason() const = 0;
};

// The one piece of advice the failure note gives, chosen by what went wrong. The texts are
// printer_channel's, the same on every system.
enum class PrinterHint {
    connect_printer,   // no printer at any of the default places
    switch_on,         // a device that is there but has no printer answering behind it
    start_reader,      // a FIFO or socket path that no program reads
    join_lp_group,     // a printer device the user may not write to
    check_permissions, // a file or folder the user may not write to
    check_path,        // a path that does not exist or cannot be a printer
    check_network,     // a network printer that refuses, cannot be reached or does not answer
    check_host,        // a network printer's host name that cannot be looked up
    write_form,        // a printer name that follows none of the forms
    start_cups,        // a CUPS scheduler that cannot be reached
    check_queue,       // a queue that does not exist
    enable_queue,      // a queue that does not accept jobs
    install_libcups,   // a system without libcups, which queues are reached through
    check_printer,     // anything else
    write_serial_form, // a serial line's name whose path or settings do not follow the form
    write_linux_name,  // a Windows device name, or a scheme no printer form has, on Linux
    join_dialout,      // a serial line the user may not open
};

// The result of opening a printer: the kind, or the I/O status of the failure with the
// reason in words and the hint that fits it.
struct PrinterOpening {
    std::unique_ptr<PrinterKind> kind;
    std::uint16_t status = 0;
    std::string reason;
    PrinterHint hint = PrinterHint::check_printer;
};

// The kinds each system's folder implements; each opens within the deadline.
// A device, FIFO, socket path or file; `create` allows creating or truncating a path that
// is not a device (a named printer), never for a default device.
PrinterOpening open_device_printer(const std::string& path, bool create, Deadline deadline);
// A raw network printer (socket://HOST[:PORT]).
PrinterOpening open_socket_printer(const PrinterAddress& address, Deadline deadline);
// The system's print queue (cups:QUEUE, printer:QUEUE).
PrinterOpening open_queue_printer(const PrinterAddress& address, Deadline deadline);

// A printer on a serial line (serial:PATH?OPTIONS, COMn:9600,n,8,1), with the settings the
// name gives; what they leave out keeps the line's values.
PrinterOpening open_serial_printer(const std::string& path, const SerialOptions& options, Deadline deadline);

// The printer a name chooses (the value of ZELTRO_PRN): a network printer, a print queue, or
// a device or file path (created or emptied when it is not a device), by the name's form; a
// name that begins as one of the forms but does not follow it gives status 3.
PrinterOpening open_named_printer(const std::string& name, Deadline deadline);

} // namespace platform

#endif
