// Raw network printers (socket://HOST[:PORT]), the same rules on every system over the
// system's socket calls (socket_shim.h): each address of the host tried in turn within one
// deadline, lines sent within the stall bound, what the printer sends read and dropped (left
// unread, it would turn our close into a reset that throws lines away), and an end that
// waits for the printer to have every byte. Where the system counts the bytes the printer
// acknowledged, those counts are what the channel keeps and resends by, and the end waits
// for them to cover everything; where it cannot tell, the printer's orderly close after ours
// is the only sign that it has read everything.
//
// The end of the printer's stream says nothing of its reading side: many print servers shut
// their sending side once they have said what they had to say, and read on. Only a reset, or
// a send that fails, loses the connection; one lost so after the printer had acknowledged
// bytes may have thrown some of them away unread, which no sender can tell, so such a run is
// never confirmed.
#include "common/printer_address.h"
#include "common/printer_kind.h"
#include "common/socket_shim.h"

#include <platform/attributes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::uint16_t kNameNotFound = 2;
constexpr std::uint16_t kTooManyOpen = 4;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kDeviceNotReady = 152;
// Few bytes wait in the system: a printer that stops reading is noticed after a few pages'
// worth of lines, as with a device, instead of after megabytes that a printer switched off
// would lose.
constexpr int kSendBuffer = 7168;
// While the end waits for the printer's acknowledgements, the system is asked this often.
constexpr int kAckPollMs = 5;
// Once everything is acknowledged, how long the end waits for the printer to close its side.
constexpr Deadline kPrinterCloseWaitMs = 2000;
// What one look at the connection reads of the printer's status bytes at most, so that a
// printer that talks without end cannot hold a line.
constexpr int kMostReadsPerLook = 64;
constexpr std::size_t kReadChunk = 4096;
constexpr std::uint64_t kNoMark = ~std::uint64_t{0};

// The status of a connection that could not be made.
std::uint16_t status_of_connect_error(int error) {
    switch (socket_fault(error)) {
    case SocketFault::timed_out:
    case SocketFault::printer_absent:
        return kDeviceNotReady; // the printer is not there
    case SocketFault::too_many_open:
        return kTooManyOpen;
    default:
        return kAccessDenied;
    }
}

// Connects one address within the deadline; the error, or 0 with the socket.
int connect_address(const SocketAddress& address, Deadline deadline, SocketId& made) {
    int error = 0;
    const SocketId s = socket_create(address, kSendBuffer, error);
    if (s == kNoSocket) return error;
    error = socket_connect(s, address, deadline);
    if (error != 0) {
        socket_close(s);
        return error;
    }
    made = s;
    return 0;
}

} // namespace

// Tries each address of the host until one answers, within the deadline in all.
PrinterConnection connect_printer(const std::string& host, const std::string& port, Deadline deadline) {
    PrinterConnection made;
    const SocketLookup lookup = socket_lookup(host, port);
    if (lookup.addresses.empty()) {
        made.status = kNameNotFound;
        made.reason = lookup.failure;
        return made;
    }
    int error = socket_timeout_error();
    for (const SocketAddress& a : lookup.addresses) {
        error = connect_address(a, deadline, made.socket);
        if (error == 0) return made;
    }
    made.status = status_of_connect_error(error);
    made.reason = socket_error_text(error);
    return made;
}

PrinterOpening failed_opening(PrinterConnection failed) {
    PrinterOpening opening;
    opening.status = failed.status;
    opening.hint = failed.status == kNameNotFound ? PrinterHint::check_host : PrinterHint::check_network;
    opening.reason = std::move(failed.reason);
    return opening;
}

namespace {

// A raw network printer on one TCP connection at a time.
class SocketPrinter final : public PrinterKind {
public:
    SocketPrinter(PrinterAddress address, SocketId s) : address_(std::move(address)) { start(s); }
    ~SocketPrinter() override { drop(); }
    SocketPrinter(const SocketPrinter&) = delete;
    SocketPrinter& operator=(const SocketPrinter&) = delete;

    bool buffered() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        if (socket_ == kNoSocket || reset_) {
            reason_ = "the connection to the printer is lost";
            return 0;
        }
        std::size_t taken = 0;
        while (taken < size) {
            int error = 0;
            const long n = socket_send(socket_, bytes + taken, size - taken, error);
            if (n > 0) {
                taken += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0) { // nothing taken and no error: counted as a stall
                reason_ = "the printer took nothing more in time";
                break;
            }
            const SocketFault fault = socket_fault(error);
            if (fault == SocketFault::interrupted) continue;
            if (fault != SocketFault::would_block) {
                note_loss(error);
                break;
            }
            // The bound is read only once a send would block; one wait lasts its wait_ms(), so
            // that the printer's acknowledgements are looked at meanwhile.
            const int wait = bound.wait_ms();
            if (wait == 0) {
                reason_ = "the printer took nothing more in time";
                break;
            }
            socket_wait(socket_, SocketWait::writable, wait);
        }
        sent_ += taken;
        return taken;
    }

    // A printer that reset the connection takes nothing more on it. What it sent (status
    // bytes) is read and dropped on the way; once its stream has ended, the system is asked
    // for a reset instead. One look when nothing came.
    ZELTRO_HOT bool lost() override {
        if (socket_ == kNoSocket) return true;
        if (!reset_ && look_due()) look();
        return reset_;
    }

    std::optional<std::uint64_t> confirmed() const override {
        if (!counts_) return std::nullopt;
        if (socket_ == kNoSocket) return confirmed_;
        const std::optional<std::uint64_t> acked = socket_acknowledged(socket_);
        if (acked) {
            // The count includes the connection's first sequence number (taken off as the
            // baseline) and, at the end, our close: never more than the bytes sent.
            confirmed_ = (std::min)(*acked >= baseline_ ? *acked - baseline_ : 0, sent_);
        }
        return confirmed_;
    }

    // The old connection is reset first, so that nothing still queued on it reaches the
    // printer as well as the resend on the new one.
    bool reopen(Deadline deadline) override {
        if (socket_ != kNoSocket) socket_abort(socket_);
        socket_ = kNoSocket;
        PrinterConnection made = connect_printer(address_.name, address_.port, deadline);
        if (made.socket == kNoSocket) {
            reason_ = std::move(made.reason);
            return false;
        }
        start(made.socket);
        return true;
    }

    // The operator is asked for a key: from now on each line leaves at once (a counted run
    // lets lines share segments; the end waits for the acknowledgements anyway).
    void settle(Deadline /*deadline*/) override {
        if (socket_ != kNoSocket && !pushing_) {
            socket_push_each_send(socket_);
            pushing_ = true;
        }
    }

    // Our side is shut down, then the printer's acknowledgements are awaited: when they
    // cover every byte sent, the printer has them all; its own close is then awaited a
    // little longer, as raw printers close once they have the whole job (one that ended its
    // stream before has no close left to show). Where the system
    // cannot tell what was acknowledged, the printer's orderly close after ours is the sign
    // that it read everything (one that ended its stream before could still have been
    // reading or not: nothing tells). A reset instead means it threw away bytes it had taken.
    // A run in which any connection was lost after the printer had acknowledged bytes (see
    // note_loss) cannot be confirmed, though what was not acknowledged was sent again. The
    // wait is the stall bound's: it goes on while the printer keeps acknowledging, and ends
    // after the bound's limit without progress.
    bool finish(StallBound& bound) override {
        if (socket_ == kNoSocket) return sent_ == 0 && !doubtful_;
        read_what_arrived();
        socket_shut_down(socket_);
        bool all = false;
        Deadline closed_by = 0;
        const bool untold = !counts_ && peer_ended_; // nothing can confirm such a printer's reading
        while (!untold) {
            // The bound moves on while the printer acknowledges more: a slow printer is waited for.
            const Deadline deadline = bound.deadline();
            if (!all && (counts_ ? confirmed().value_or(0) >= sent_ : peer_ended_)) {
                all = true;
                closed_by = (std::min)(deadline, printer_now_ms() + kPrinterCloseWaitMs);
            }
            const Deadline until = all ? closed_by : deadline;
            if (reset_ || (all && peer_ended_) || printer_now_ms() >= until) break;
            // A printer that ended its stream reads as always ready: then only the clock waits.
            const int slice = counts_ ? (std::min)(printer_ms_left(until), kAckPollMs) : printer_ms_left(until);
            socket_wait(socket_, peer_ended_ ? SocketWait::time_only : SocketWait::readable, slice);
            look();
        }
        if (untold) {
            reason_ = "the printer closed its side of the connection before the end; whether it read every line "
                      "cannot be told";
        } else if (!all && !reset_) {
            reason_ = counts_ ? "the printer did not acknowledge everything in time"
                              : "the printer did not close the connection in time";
        } else if (!all) {
            // The same words whether the reset showed at a line or here at the end.
            reason_ = counts_ ? "the printer reset the connection before it acknowledged everything"
                              : "the connection to the printer was lost; lines it had taken may be lost";
        }
        drop();
        if (all && doubtful_) {
            reason_ = counts_ ? "the printer reset the connection; lines it had acknowledged may be lost"
                              : "the connection to the printer was lost; lines it had taken may be lost";
            return false;
        }
        return all;
    }

    // Reads and drops what the printer sent, then shuts our side down, so that the close at
    // the process's end is not a reset: async-signal-safe calls only.
    void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) override {
        const SocketId s = socket_;
        if (s == kNoSocket) return;
        char chunk[kReadChunk];
        int error = 0;
        for (int reads = 0; reads < kMostReadsPerLook && socket_receive(s, chunk, sizeof chunk, error) > 0; ++reads) {}
        socket_shut_down(s);
    }

    std::string reason() const override { return reason_; }

    // Where the system counts the printer's acknowledgements, they alone are its progress:
    // the send buffer takes bytes long after the printer stopped reading.
    bool progress_is_confirmed() const override { return counts_; }

private:
    void start(SocketId s) {
        socket_ = s;
        sent_ = 0;
        confirmed_ = 0;
        reset_ = false;
        peer_ended_ = false;
        sent_at_end_ = kNoMark;
        pushing_ = false;
        const std::optional<std::uint64_t> acked = socket_acknowledged(socket_);
        counts_ = acked.has_value();
        baseline_ = acked.value_or(0);
    }

    // A counted feed hands lines over far faster than a printer answers: there the connection
    // is looked at once a millisecond (a reset shows at the next send anyway, and what was
    // not acknowledged is sent again); once each line is pushed (interactive mode) before
    // every line.
    bool look_due() {
        if (pushing_) return true;
        const Deadline now = printer_now_ms();
        if (now == last_look_ms_) return false;
        last_look_ms_ = now;
        return true;
    }

    void drop() {
        if (socket_ != kNoSocket) socket_close(socket_);
        socket_ = kNoSocket;
    }

    // What came from the printer: its status bytes (read and dropped), the end of its
    // stream, or a reset; once the stream has ended, only the system can tell of a reset.
    void look() {
        if (!peer_ended_) {
            if (socket_has_news(socket_)) read_what_arrived();
        } else if (const int error = socket_pending_error(socket_); error != 0) {
            note_loss(error);
        }
    }

    // The connection broke (a reset, or a send that failed). A printer that acknowledged
    // bytes may have thrown them away unread (it closed with bytes in its receive queue,
    // whether or not it had ended its stream first, or it was switched off), and no sender
    // can tell which. Where the system cannot tell what was acknowledged, nothing is kept to
    // send again, so any loss after bytes were sent may have lost lines. Such a run can no
    // longer be confirmed. One reset is known to be harmless: a printer that had
    // acknowledged everything when its stream ended and acknowledged nothing after, while
    // bytes went out, answered those bytes with it (it had closed the connection, as one
    // that closes an idle connection does): what it acknowledged it had read.
    void note_loss(int error) {
        reset_ = true;
        reason_ = socket_error_text(error);
        if (!counts_) {
            doubtful_ = doubtful_ || sent_ > 0;
            return;
        }
        const std::uint64_t acknowledged = confirmed().value_or(0);
        const bool answer_to_bytes_after_close = peer_ended_ && acknowledged == sent_at_end_ && sent_ > sent_at_end_;
        if (acknowledged > 0 && !answer_to_bytes_after_close) doubtful_ = true;
    }

    // The printer ended its stream: what it had acknowledged by then, when that was
    // everything sent, marks the bytes after it.
    void note_end() {
        peer_ended_ = true;
        const std::uint64_t acknowledged = counts_ ? confirmed().value_or(0) : 0;
        sent_at_end_ = counts_ && acknowledged >= sent_ ? sent_ : kNoMark;
    }

    void read_what_arrived() {
        char chunk[kReadChunk];
        for (int i = 0; i < kMostReadsPerLook && !peer_ended_ && !reset_; ++i) {
            int error = 0;
            const long n = socket_receive(socket_, chunk, sizeof chunk, error);
            if (n > 0) continue;
            if (n == 0) { // the printer ended its stream: it sends nothing more, but may read on
                note_end();
                break;
            }
            const SocketFault fault = socket_fault(error);
            if (fault == SocketFault::interrupted) continue;
            if (fault != SocketFault::would_block) note_loss(error);
            break;
        }
    }

    PrinterAddress address_;
    SocketId socket_ = kNoSocket;
    std::uint64_t sent_ = 0; // bytes the system took on this connection
    // The bytes sent when the printer ended its stream having acknowledged all of them;
    // kNoMark otherwise.
    std::uint64_t sent_at_end_ = kNoMark;
    std::uint64_t baseline_ = 0; // the acknowledgement count when the connection was made
    mutable std::uint64_t confirmed_ = 0;
    bool counts_ = false;       // the system tells what the printer acknowledged
    bool reset_ = false;        // reset, or an error that ends the connection
    bool peer_ended_ = false;   // the printer ended its stream (closed its side or the connection)
    bool pushing_ = false;      // each send leaves at once
    Deadline last_look_ms_ = 0; // when lost() last looked at the connection
    bool doubtful_ = false;     // a connection ended in a way that may have lost bytes
    std::string reason_;
};

} // namespace

PrinterOpening open_socket_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterConnection made = connect_printer(address.name, address.port, deadline);
    if (made.socket == kNoSocket) return failed_opening(std::move(made));
    PrinterOpening opening;
    opening.kind = std::make_unique<SocketPrinter>(address, made.socket);
    return opening;
}

} // namespace platform
