// What every kind of printer offers the printer channel: a device or file, a network
// printer, a print queue. Each operating system's folder has one implementation per kind;
// the channel's own rules (the 256-byte buffer of a file, the tail of a line taken in part,
// what a network printer has not acknowledged, the stall bound, the failure note) sit once
// above this interface, in printer_channel.
#ifndef PLATFORM_COMMON_PRINTER_KIND_H
#define PLATFORM_COMMON_PRINTER_KIND_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct PrinterAddress;

// A moment on the monotonic clock, in milliseconds.
using Deadline = std::int64_t;

class PrinterKind {
public:
    virtual ~PrinterKind() = default;
    PrinterKind() = default;
    PrinterKind(const PrinterKind&) = delete;
    PrinterKind& operator=(const PrinterKind&) = delete;

    // True when lines collect in the channel's 256-byte buffer before they are handed over
    // (a file); false when each line is handed over at once (a device, a connection, a job).
    virtual bool buffered() const = 0;

    // Hands bytes over, waiting until the deadline at most. Returns how many were taken:
    // all of them, none (refused) or a part. When fewer than all, reason() says why.
    virtual std::size_t send(const char* bytes, std::size_t size, Deadline deadline) = 0;

    // True when the printer can no longer take bytes on this connection or job (the peer
    // closed or reset it, the scheduler dropped the job): the next line is refused and
    // reopen() is tried before the line after it.
    virtual bool lost() { return false; }

    // Of every byte this kind has taken since it was opened, how many the printer itself is
    // known to have (acknowledged by the peer, confirmed by the scheduler); nullopt when the
    // system cannot tell. The channel sends the rest again, first, after a reopen().
    virtual std::optional<std::uint64_t> confirmed() const { return std::nullopt; }

    // Opens a new connection or job on the same printer after lost(); false when it cannot.
    virtual bool reopen(Deadline /*deadline*/) { return false; }

    // The operator is about to be asked for something (a key): whatever the kind still
    // holds goes to the printer now (a queue ends its job so that the line prints).
    virtual void settle(Deadline /*deadline*/) {}

    // Ends the output: waits until the printer confirms everything taken, until the deadline
    // at most. True when confirmed.
    virtual bool finish(Deadline deadline) = 0;

    // The system's reason in words for the last failure.
    virtual std::string reason() const = 0;
};

// The result of opening a printer: the kind, or the I/O status of the failure with the
// reason in words and a hint that fits it.
struct PrinterOpening {
    std::unique_ptr<PrinterKind> kind;
    std::uint16_t status = 0;
    std::string reason;
    std::string hint;
};

} // namespace platform

#endif
