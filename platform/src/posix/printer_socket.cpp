// Raw network printers: a bounded, non-blocking TCP connect to each address of the host,
// and the network printer kind over it. The kernel tells how many of the bytes sent the
// printer acknowledged (TCP_INFO), which is what the channel needs to send the rest again
// after a lost connection and to know, at the end, that the printer has everything.
#include "printer_socket.h"

#include "fd_write.h"
#include "printer.h"
#include "terminal.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <linux/tcp.h> // tcp_info with tcpi_bytes_acked, which the C library's copy lacks
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint16_t kNameNotFound = 2;
constexpr int kSendBuffer = 16384;
// While the end waits for the printer's acknowledgements, the kernel is asked this often.
constexpr int kAckPollMs = 5;
// Once everything is acknowledged, how long the end waits for the printer to close its side.
constexpr Deadline kPrinterCloseWaitMs = 2000;
// What one look at the connection reads of the printer's status bytes at most, so that a
// printer that talks without end cannot hold a line.
constexpr int kMostReadsPerLook = 64;
constexpr std::size_t kReadChunk = 4096;

// Connects one address, waiting until the deadline at most. Returns the descriptor, or -1
// with errno set (ETIMEDOUT when the time ran out).
int connect_address(const addrinfo& address, std::int64_t deadline) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        while (error == EINPROGRESS || error == EINTR) {
            const std::int64_t left = deadline - terminal::now_ms();
            if (left <= 0) {
                error = ETIMEDOUT;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno != EINTR) {
                error = errno;
                break;
            }
            if (ready > 0) {
                socklen_t size = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
                break;
            }
        }
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // Lines are small and each should reach the printer at once. Few of them wait in the
    // system: a printer that stops reading is noticed after a few pages' worth of lines,
    // as with a device, instead of after megabytes that a printer switched off would lose.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    return fd;
}

std::uint16_t status_of_connect_error(int error) {
    switch (error) {
    case ECONNREFUSED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case ECONNRESET:
    case EADDRNOTAVAIL:
        return status_of_open_error(ENXIO); // the printer is not there: device not ready
    default:
        return status_of_open_error(error);
    }
}

// A raw network printer on one TCP connection at a time.
class SocketPrinter final : public PrinterKind {
public:
    SocketPrinter(PrinterAddress address, int fd) : address_(std::move(address)) { start(fd); }
    ~SocketPrinter() override { drop(); }
    SocketPrinter(const SocketPrinter&) = delete;
    SocketPrinter& operator=(const SocketPrinter&) = delete;

    bool buffered() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        if (fd_ < 0 || reset_ || peer_closed_) {
            reason_ = "the connection to the printer is lost";
            return 0;
        }
        const std::size_t taken = write_within(fd_, bytes, size, bound);
        sent_ += taken;
        if (taken < size) {
            const int error = errno;
            if (error == ETIMEDOUT) {
                reason_ = "the printer took nothing more in time";
            } else {
                note_reset(error);
            }
        }
        return taken;
    }

    // A printer that closed its side or reset the connection takes nothing more on it. What
    // it sent (status bytes) is read and dropped on the way: left unread, it would turn our
    // close into a reset that throws away what the printer has not read yet.
    bool lost() override {
        if (fd_ < 0) return true;
        read_what_arrived();
        return reset_ || peer_closed_;
    }

    std::optional<std::uint64_t> confirmed() const override {
        if (fd_ < 0) return confirmed_;
        tcp_info info{};
        socklen_t size = sizeof info;
        constexpr socklen_t kNeeded = offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked;
        if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && size >= kNeeded) {
            // The count includes the connection's SYN (taken off as the baseline) and, at the
            // end, our FIN: never more than the bytes sent.
            const std::uint64_t acked = info.tcpi_bytes_acked >= baseline_ ? info.tcpi_bytes_acked - baseline_ : 0;
            confirmed_ = std::min(acked, sent_);
            return confirmed_;
        }
        // An older kernel: what is not in the send queue any more was acknowledged. A reset
        // connection's queue tells nothing, so the last answer stands.
        int queued = 0;
        if (!reset_ && ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued >= 0) {
            const auto waiting = static_cast<std::uint64_t>(queued);
            confirmed_ = sent_ >= waiting ? sent_ - waiting : 0;
        }
        return confirmed_;
    }

    bool reopen(Deadline deadline) override {
        drop();
        std::uint16_t status = 0;
        const int fd = connect_printer_socket(address_.name, address_.port, printer_ms_left(deadline), status, reason_);
        if (fd < 0) return false;
        start(fd);
        return true;
    }

    // Our side is shut down, then the printer's acknowledgements are awaited: when they
    // cover every byte sent, the printer has them all. Then its own close is awaited a
    // little longer, as raw printers close once they have the whole job: a reset instead
    // means it threw away bytes it had acknowledged but not read. A run in which any
    // connection ended so (see note_reset) cannot be confirmed, though what was not
    // acknowledged was sent again.
    bool finish(StallBound& bound) override {
        if (fd_ < 0) return sent_ == 0 && !doubtful_;
        read_what_arrived();
        ::shutdown(fd_, SHUT_WR);
        bool all = false;
        Deadline closed_by = 0;
        for (;;) {
            // The bound moves on while the printer acknowledges more: a slow printer is waited for.
            const Deadline deadline = bound.deadline();
            if (!all && confirmed().value_or(0) >= sent_) {
                all = true;
                closed_by = std::min(deadline, printer_now_ms() + kPrinterCloseWaitMs);
            }
            const Deadline until = all ? closed_by : deadline;
            if (reset_ || (all && peer_closed_) || printer_now_ms() >= until) break;
            // A printer that closed its side reads as always ready: then only the clock waits.
            pollfd p{fd_, POLLIN, 0};
            ::poll(peer_closed_ ? nullptr : &p, peer_closed_ ? 0 : 1, std::min(printer_ms_left(until), kAckPollMs));
            read_what_arrived();
        }
        if (!all) reason_ = reset_ ? reason_ : "the printer did not acknowledge everything in time";
        drop();
        if (all && doubtful_) {
            reason_ = "the printer reset the connection; lines it had acknowledged may be lost";
            return false;
        }
        return all;
    }

    // Reads and drops what the printer sent, then shuts our side down, so that the close at
    // the process's end is not a reset: async-signal-safe calls only.
    void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) override {
        const int fd = fd_;
        if (fd < 0) return;
        char chunk[kReadChunk];
        int reads = 0;
        while (reads++<kMostReadsPerLook&& ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)> 0) {}
        ::shutdown(fd, SHUT_WR);
    }

    std::string reason() const override { return reason_; }

    // The kernel's send buffer takes bytes long after the printer stopped reading: only its
    // acknowledgements are progress.
    bool progress_is_confirmed() const override { return true; }

private:
    void start(int fd) {
        fd_ = fd;
        sent_ = 0;
        confirmed_ = 0;
        reset_ = false;
        peer_closed_ = false;
        read_ = 0;
        tcp_info info{};
        socklen_t size = sizeof info;
        baseline_ = ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 ? info.tcpi_bytes_acked : 0;
    }

    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // A printer that closed its side in order had read all it acknowledged (else its close
    // would have been a reset). One that reset the connection without that (switched off,
    // or closed with bytes unread) may have thrown acknowledged bytes away, and no sender
    // can tell which: the run can no longer be confirmed.
    void note_reset(int error) {
        reset_ = true;
        reason_ = std::strerror(error);
        if (!peer_closed_ && !closed_in_order() && confirmed().value_or(0) > 0) doubtful_ = true;
    }

    // True when the printer's close of its side (FIN) arrived before the reset: its one
    // sequence number shows in the count of bytes received, beyond the status bytes read
    // and those still queued. Without that count (an older kernel) the close counts as
    // orderly, as before the count existed.
    bool closed_in_order() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        constexpr socklen_t kNeeded = offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received;
        if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || size < kNeeded) return true;
        int queued = 0;
        if (::ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) queued = 0;
        return info.tcpi_bytes_received > read_ + static_cast<std::uint64_t>(queued);
    }

    void read_what_arrived() {
        char chunk[kReadChunk];
        for (int i = 0; i < kMostReadsPerLook && !peer_closed_ && !reset_; ++i) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                read_ += static_cast<std::uint64_t>(n);
                continue;
            }
            if (n == 0) {
                peer_closed_ = true;
                reason_ = "the printer closed the connection";
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                note_reset(errno);
            }
            break;
        }
    }

    PrinterAddress address_;
    int fd_ = -1;
    std::uint64_t sent_ = 0;     // bytes the kernel took on this connection
    std::uint64_t baseline_ = 0; // the acknowledgement count when the connection was made
    mutable std::optional<std::uint64_t> confirmed_ = 0;
    std::uint64_t read_ = 0;   // status bytes read on this connection
    bool reset_ = false;       // reset, or an error that ends the connection
    bool peer_closed_ = false; // the printer closed its side
    bool doubtful_ = false;    // a connection was reset after acknowledging bytes
    std::string reason_;
};

} // namespace

int connect_printer_socket(const std::string& host, const std::string& port, int limit_ms, std::uint16_t& status,
                           std::string& reason) {
    const std::int64_t deadline = terminal::now_ms() + limit_ms;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        status = kNameNotFound;
        reason = lookup == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(lookup);
        return -1;
    }
    int error = ETIMEDOUT;
    int fd = -1;
    for (const addrinfo* a = addresses; a != nullptr && fd < 0; a = a->ai_next) {
        fd = connect_address(*a, deadline);
        if (fd < 0) error = errno;
    }
    ::freeaddrinfo(addresses);
    if (fd < 0) {
        status = status_of_connect_error(error);
        reason = std::strerror(error);
    }
    return fd;
}

} // namespace platform

namespace platform {

PrinterOpening open_socket_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterOpening opening;
    const int fd =
        connect_printer_socket(address.name, address.port, printer_ms_left(deadline), opening.status, opening.reason);
    if (fd < 0) {
        opening.hint = opening.status == kNameNotFound ? PrinterHint::check_host : PrinterHint::check_network;
        return opening;
    }
    opening.kind = std::make_unique<SocketPrinter>(address, fd);
    return opening;
}

} // namespace platform
