// What every kind of printer offers the printer channel: a device or file, a network
// printer, a print queue, a serial line. A kind that is a system device or service has one
// implementation per operating system's folder (printer_device.cpp, printer_serial.cpp,
// printer_queue.cpp, which also holds the IPP printer: libcups on Linux, the spooler's
// business on Windows); the network printer and the LPD print server, whose protocols are
// the same everywhere, are written once (common/printer_socket.cpp, common/printer_lpd.cpp)
// over each system's socket calls (socket_shim.cpp). common/printer_open.cpp chooses among
// them by the parsed printer name; the channel's own rules (the 256-byte buffer of a file,
// the tail of a line taken in part, what a network printer has not acknowledged, the stall
// bound, the failure note) sit once above this interface, in printer_channel.
#ifndef PLATFORM_COMMON_PRINTER_KIND_H
#define PLATFORM_COMMON_PRINTER_KIND_H

#include <algorithm>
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

class PrinterKind;

// The stall bound: the printer may take this long without progress before a line counts as
// refused or the end as not confirmed. It counts from the printer's last progress, never from
// the first write that would block: a system buffer keeps taking small writes long after a
// printer stopped reading, and that is no progress of the printer's. Progress is what the
// printer itself has: more bytes confirmed (the kind's confirmed() growing), and bytes taken,
// except for a kind whose taking only fills a system buffer in front of the printer (a
// connection whose acknowledgements are known: progress_is_confirmed()). The channel keeps one
// bound across lines, hands it to the kind, which reads it only when it must wait, and tells
// it what each hand-over took. A hand-over the printer takes at once never reads the clock;
// confirmed() is asked at each wait and, for such a connection, once every kLookEvery bytes
// taken and every kLookWhileWaitingMs of a wait (wait_ms()), so that the printer's last
// acknowledgement is dated that closely: its system acknowledges without waking a writer
// until much of the buffer is free, and the system buffer may take every write meanwhile.
class StallBound {
public:
    // limit_ms counted from the first wait; nothing else moves it on (a bound of its own, as
    // for a hand-over from a signal handler).
    explicit StallBound(int limit_ms) : limit_ms_(limit_ms) {}

    // The bound of a printer kind: its progress moves the deadline on.
    StallBound(int limit_ms, const PrinterKind& kind);

    // The deadline: limit_ms after the printer's last progress, as far as it was seen, or
    // after the first wait since the bound began or was restarted.
    Deadline deadline();

    // Milliseconds left, as printer_ms_left.
    int ms_left() { return printer_ms_left(deadline()); }

    // How long one wait of a hand-over or of the end may last before the bound is read
    // again: the time left, for a connection at most kLookWhileWaitingMs.
    int wait_ms() {
        const int left = ms_left();
        return taking_counts_ ? left : (std::min)(left, kLookWhileWaitingMs);
    }

    // The kind took bytes. When taking counts as progress, the limit counts again from the
    // next wait (a device takes at once or makes the next write wait: that wait is when it
    // stopped), and no clock is read. Otherwise the printer's count is looked at once every
    // kLookEvery bytes.
    void took(std::size_t count) {
        if (count == 0) return;
        if (taking_counts_) {
            deadline_ = kNotFixed;
            return;
        }
        unlooked_ += count;
        if (unlooked_ >= kLookEvery) look();
    }

    // The same for a kind whose every byte taken is the printer's (confirms_at_write(): a
    // device), where taking is always progress: one store, for the device's short path.
    void took_at_write() { deadline_ = kNotFixed; }

    // The limit counts again from the next wait, whatever the printer did: a new connection
    // or job, or a line the operator is asked about (Retry waits the whole limit again).
    // `confirmed` is the printer's count that further progress is measured against.
    void restart(std::uint64_t confirmed = 0) {
        deadline_ = kNotFixed;
        seen_ = confirmed;
        unlooked_ = 0;
    }

    // Bytes taken between two looks at what a connection's printer acknowledged: one system
    // call per this many bytes, which the system buffer takes in a fraction of a second even
    // when it only trickles in after the printer stopped.
    static constexpr std::size_t kLookEvery = 512;
    // And the longest wait between two looks.
    static constexpr int kLookWhileWaitingMs = 200;

private:
    // Asks the kind what the printer confirmed: more than last time is progress, now.
    void look();

    static constexpr Deadline kNotFixed = (std::numeric_limits<Deadline>::min)();
    int limit_ms_;
    const PrinterKind* kind_ = nullptr;
    bool taking_counts_ = true;
    std::uint64_t seen_ = 0;   // the printer's confirmed count when last asked
    std::size_t unlooked_ = 0; // bytes taken since then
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

    // After reopen(): how many of the bytes that were not confirmed when the connection or
    // job was lost the printer turned out to have after all (a lost job that the scheduler
    // kept); the channel does not send them again.
    virtual std::uint64_t recovered_at_reopen() const { return 0; }

    // True when what is sent again after reopen() starts at the beginning of its line, though
    // the printer had its first bytes: it takes each connection or job as a new job, where
    // the rest of a line would print alone. False where the new connection goes on with the
    // same stream (a serial line after a hang-up), which then resumes at the byte.
    virtual bool resends_whole_lines() const { return true; }

    // Asked at a loss: bytes the kind had confirmed that the printer has since dropped
    // without printing them (a queue's confirmed job canceled on the scheduler before it
    // printed). The channel sends them again, first, after reopen(); the kind forgets them.
    virtual std::string take_withdrawn() { return {}; }

    // The operator is about to be asked for something (a key): whatever the kind still
    // holds goes to the printer now (a queue ends its job so that the line prints).
    virtual void settle(Deadline /*deadline*/) {}

    // Ends the output: waits until the printer confirms every byte taken since the last
    // open, within the stall bound (the channel's, as for send()): a kind that waits reads
    // the bound's deadline each time round, so that the end goes on while the printer keeps
    // acknowledging and fails only after the bound's limit without progress. True when
    // confirmed. False as well when any connection of this printer ended in a way that may
    // have lost bytes the printer had already confirmed (a reset without the printer's own
    // orderly close first): those bytes cannot be told apart, so the run cannot be confirmed.
    virtual bool finish(StallBound& bound) = 0;

    // The process is being ended by a signal: hands `bytes` (the channel's buffer, possibly
    // empty) and anything the kind holds to the printer, with async-signal-safe calls only.
    virtual void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) {}

    // True when the end after a terminating signal cannot be made with async-signal-safe
    // calls (a queue's job ends through the system's library): the signal is then left to
    // the main flow, which ends the output through the channel
    // (printer_channel_finish_after_signal) before the process ends by the signal.
    virtual bool finishes_after_signal() const { return false; }

    // The process is being stopped (Ctrl+Z: `stopped` true) or continued (false): a kind that
    // changed a device's settings puts them back while the process is stopped and sets its
    // own again after, with async-signal-safe calls only.
    virtual void stop_from_signal(bool /*stopped*/) {}

    // True once the kind knows that the run cannot go on without risking lines printed twice
    // or missing (a lost job that the scheduler may have printed in part, how much cannot be
    // told): the channel then ends the run at the refused line as an unconfirmed end does,
    // with the failure report, instead of asking the operator again. reason() says why.
    virtual bool run_cannot_go_on() const { return false; }

    // The system's reason in words for the last failure.
    virtual std::string reason() const = 0;

    // True when the printer's progress shows only in confirmed() growing: send() fills a
    // system buffer in front of the printer (a connection whose acknowledgements are known),
    // which goes on taking bytes after the printer stopped reading. False: bytes taken are
    // progress as well (a device, a file, a queue, a connection that tells nothing).
    virtual bool progress_is_confirmed() const { return false; }
};

inline StallBound::StallBound(int limit_ms, const PrinterKind& kind)
    : limit_ms_(limit_ms), kind_(&kind), taking_counts_(!kind.progress_is_confirmed()) {}

inline void StallBound::look() {
    unlooked_ = 0;
    const std::uint64_t confirmed = kind_->confirmed().value_or(0);
    if (confirmed > seen_) deadline_ = printer_now_ms() + limit_ms_;
    seen_ = confirmed; // a new connection's count starts lower
}

inline Deadline StallBound::deadline() {
    if (kind_ != nullptr) look();
    if (deadline_ == kNotFixed) deadline_ = printer_now_ms() + limit_ms_;
    return deadline_;
}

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
    use_spooler,       // an IPP printer on Windows, which the spooler reaches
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
// An LPD print server's queue (lpd://HOST[:PORT]/QUEUE), written once in common/printer_lpd.cpp.
PrinterOpening open_lpd_printer(const PrinterAddress& address, Deadline deadline);
// An IPP printer (ipp://HOST[:PORT]/PATH, ipps://...), beside the queues in each system's
// printer_queue.cpp.
PrinterOpening open_ipp_printer(const PrinterAddress& address, Deadline deadline);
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
