// Raw network printers (socket://HOST[:PORT]) over Winsock: a bounded non-blocking connect to
// each address of the host, IPv4 or IPv6; lines sent within the deadline; what the printer
// sends read and dropped, so that our close never turns into a reset that throws lines
// away. How much the printer has acknowledged comes from SIO_TCP_INFO where the system has
// it (Windows 10 1703 and later); without it the end shuts our sending side down and waits
// for the printer to close its side, which a raw printer does once it has read everything.
#include "printer_kinds.h"
#include "printer_settings.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::uint16_t kNameNotFound = 2;
constexpr std::uint16_t kDeviceNotReady = 152;
constexpr std::uint16_t kGeneralFailure = 162;
// Few bytes wait in the system: a printer that stops reading is noticed after a page or
// two of lines, and one switched off loses no more than that.
constexpr int kSendBuffer = 4096;
constexpr int kDiscardSize = 4096;
constexpr Deadline kAcknowledgementPollMs = 20;
// Once everything is acknowledged, how long the end waits for the printer to close its side.
constexpr Deadline kPrinterCloseWaitMs = 2000;
// error_ for a run that cannot be confirmed (no Winsock error has this number).
constexpr int kDoubtful = -1;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kMicrosecondsPerMillisecond = 1000;

// SIO_TCP_INFO and its version 0 answer, as Windows documents them (mingw-w64's headers
// lack both): _WSAIORW(IOC_VENDOR, 39).
constexpr DWORD kSioTcpInfo = 0xD8000027;
struct TcpInfoV0 {
    int State;
    ULONG Mss;
    ULONG64 ConnectionTimeMs;
    BOOLEAN TimestampsEnabled;
    ULONG RttUs;
    ULONG MinRttUs;
    ULONG BytesInFlight;
    ULONG Cwnd;
    ULONG SndWnd;
    ULONG RcvWnd;
    ULONG RcvBuf;
    ULONG64 BytesOut;
    ULONG64 BytesIn;
    ULONG BytesReordered;
    ULONG BytesRetrans;
    ULONG FastRetrans;
    ULONG DupAcksIn;
    ULONG TimeoutEpisodes;
    UCHAR SynRetrans;
};

// Errors that say the printer is not there, or not answering: a device not ready.
constexpr std::array<int, 8> kAbsentPrinterErrors = {WSAECONNREFUSED, WSAETIMEDOUT, WSAEHOSTUNREACH, WSAENETUNREACH,
                                                     WSAEHOSTDOWN,    WSAENETDOWN,  WSAECONNRESET,   WSAEADDRNOTAVAIL};

std::uint16_t status_of_connect_error(int error) {
    const bool absent =
        std::find(kAbsentPrinterErrors.begin(), kAbsentPrinterErrors.end(), error) != kAbsentPrinterErrors.end();
    return absent ? kDeviceNotReady : kGeneralFailure;
}

bool winsock_ready(int& error) {
    static int startup = -1;
    if (startup < 0) {
        WSADATA data{};
        startup = WSAStartup(MAKEWORD(2, 2), &data);
    }
    error = startup;
    return startup == 0;
}

timeval timeval_of(Deadline milliseconds) {
    timeval t{};
    t.tv_sec = static_cast<long>(milliseconds / kMillisecondsPerSecond);
    t.tv_usec = static_cast<long>((milliseconds % kMillisecondsPerSecond) * kMicrosecondsPerMillisecond);
    return t;
}

// Waits until the socket can be written (or read), until the deadline at most. True when
// it can; false with the error in `error` (WSAETIMEDOUT when the time ran out).
bool wait_for(SOCKET s, bool for_writing, Deadline deadline, int& error) {
    const Deadline left = printer_ms_left(deadline);
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait = timeval_of(left);
    const int count = select(0, for_writing ? nullptr : &ready, for_writing ? &ready : nullptr, &failed, &wait);
    if (count == SOCKET_ERROR) {
        error = WSAGetLastError();
        return false;
    }
    if (count == 0) {
        error = WSAETIMEDOUT;
        return false;
    }
    if (FD_ISSET(s, &failed)) {
        int size = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error == 0) {
            error = WSAECONNRESET;
        }
        return false;
    }
    return true;
}

// Connects one address, waiting until the deadline at most. Returns the socket, or
// INVALID_SOCKET with the error in `error`.
SOCKET connect_address(const addrinfo& address, Deadline deadline, int& error) {
    SOCKET s = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (s == INVALID_SOCKET) {
        error = WSAGetLastError();
        return s;
    }
    u_long non_blocking = 1;
    ioctlsocket(s, FIONBIO, &non_blocking);
    if (connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK || !wait_for(s, true, deadline, error)) {
            closesocket(s);
            return INVALID_SOCKET;
        }
    }
    // Lines are small and each should reach the printer at once.
    const BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&kSendBuffer), sizeof kSendBuffer);
    error = 0;
    return s;
}

struct Connection {
    SOCKET socket = INVALID_SOCKET;
    std::uint16_t status = 0;
    int error = 0;
};

Connection connect_printer(const PrinterAddress& address, Deadline deadline) {
    Connection made;
    if (!winsock_ready(made.error)) {
        made.status = kGeneralFailure;
        return made;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    const int lookup = getaddrinfo(address.name.c_str(), address.port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        made.status = kNameNotFound;
        made.error = lookup;
        return made;
    }
    made.error = WSAETIMEDOUT;
    for (const addrinfo* a = addresses; a != nullptr && made.socket == INVALID_SOCKET; a = a->ai_next) {
        made.socket = connect_address(*a, deadline, made.error);
    }
    freeaddrinfo(addresses);
    if (made.socket == INVALID_SOCKET) made.status = status_of_connect_error(made.error);
    return made;
}

class SocketPrinter final : public PrinterKind {
public:
    SocketPrinter(const PrinterAddress& address, SOCKET s) : address_(address), socket_(s) {
        acknowledgements_ = acknowledged_here().has_value();
    }
    ~SocketPrinter() override { drop(); }
    SocketPrinter(const SocketPrinter&) = delete;
    SocketPrinter& operator=(const SocketPrinter&) = delete;

    bool buffered() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        std::size_t taken = 0;
        while (socket_ != INVALID_SOCKET && taken < size) {
            const int sent = ::send(socket_, bytes + taken, static_cast<int>(size - taken), 0);
            if (sent > 0) {
                taken += static_cast<std::size_t>(sent);
                continue;
            }
            error_ = WSAGetLastError();
            if (error_ != WSAEWOULDBLOCK) {
                lose();
                break;
            }
            if (!wait_for(socket_, true, printer_now_ms() + bound.wait_ms(), error_)) {
                if (error_ == WSAETIMEDOUT && bound.ms_left() > 0) continue; // looked at the printer's progress
                if (error_ != WSAETIMEDOUT) lose();
                break;
            }
        }
        if (socket_ == INVALID_SOCKET && taken == 0 && error_ == 0) error_ = WSAENOTCONN;
        taken_here_ += taken;
        return taken;
    }

    // The printer closed or reset the connection: what it sent is read and dropped on the
    // way, so that only the end of the stream or an error is left.
    bool lost() override {
        if (socket_ != INVALID_SOCKET && !discard_incoming()) lose();
        return socket_ == INVALID_SOCKET;
    }

    std::optional<std::uint64_t> confirmed() const override {
        if (!acknowledgements_) return std::nullopt;
        return socket_ != INVALID_SOCKET ? acknowledged_here().value_or(0) : acknowledged_at_loss_;
    }

    bool reopen(Deadline deadline) override {
        drop();
        taken_here_ = 0;
        acknowledged_at_loss_ = 0;
        const Connection made = connect_printer(address_, deadline);
        if (made.socket == INVALID_SOCKET) {
            error_ = made.error;
            return false;
        }
        socket_ = made.socket;
        return true;
    }

    // The console's control handler: what the printer sent is dropped and our side shut, so
    // that the printer gets everything sent instead of a reset.
    void hand_over_from_signal(const char* bytes, std::size_t size) override {
        if (socket_ == INVALID_SOCKET) return;
        StallBound bound(printer_stall_limit_ms());
        if (size > 0) send(bytes, size, bound);
        if (socket_ != INVALID_SOCKET && discard_incoming()) shutdown(socket_, SD_SEND);
    }

    // Our side is shut down, then the printer's acknowledgements of everything sent are
    // awaited where the system reports them, and its own close: a raw printer closes once it
    // has the whole job, and a reset instead means it threw bytes away unread. Without
    // acknowledgements, that close is the only sign that the printer has everything.
    bool finish(StallBound& bound) override {
        if (socket_ == INVALID_SOCKET) return taken_here_ == 0 && !doubtful_;
        shutdown(socket_, SD_SEND);
        Deadline closed_by = 0;
        bool all = false;
        for (;;) {
            // The bound moves on while the printer acknowledges more: a slow printer is waited for.
            const Deadline deadline = bound.deadline();
            if (acknowledgements_ && !all && acknowledged_here() == taken_here_) {
                all = true;
                closed_by = std::min(deadline, printer_now_ms() + kPrinterCloseWaitMs);
            }
            const Deadline until = all ? closed_by : deadline;
            if (!discard_incoming()) {
                all = error_ == 0; // closed in order: it has read everything
                break;
            }
            const Deadline slice =
                acknowledgements_ ? std::min(until, printer_now_ms() + kAcknowledgementPollMs) : until;
            if (!wait_for(socket_, false, slice, error_) && error_ != WSAETIMEDOUT) break;
            if (printer_now_ms() >= until) {
                if (!all) error_ = WSAETIMEDOUT;
                break;
            }
        }
        drop();
        if (all && doubtful_) {
            error_ = kDoubtful;
            return false;
        }
        return all;
    }

    // Where the system tells what the printer acknowledged, that alone is its progress: the
    // send buffer takes bytes long after the printer stopped reading.
    bool progress_is_confirmed() const override { return acknowledgements_; }

    std::string reason() const override {
        if (error_ == kDoubtful) return "the connection to the printer was lost; lines it had taken may be lost";
        if (error_ == WSAETIMEDOUT) return "the printer did not take the bytes in time";
        if (error_ == 0) return "the printer closed the connection";
        return system_error_text(static_cast<std::uint32_t>(error_));
    }

private:
    // How many of this connection's bytes the printer has acknowledged, when the system says.
    std::optional<std::uint64_t> acknowledged_here() const {
        if (socket_ == INVALID_SOCKET) return std::nullopt;
        TcpInfoV0 info{};
        DWORD version = 0;
        DWORD returned = 0;
        if (WSAIoctl(socket_, kSioTcpInfo, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr) !=
                0 ||
            returned < sizeof info) {
            return std::nullopt;
        }
        // Sent once, less what is still on its way: retransmitted bytes are counted again in
        // BytesOut; what has not left the system yet is in neither.
        const std::uint64_t sent = info.BytesOut - std::min<std::uint64_t>(info.BytesOut, info.BytesRetrans);
        const std::uint64_t acknowledged = sent - std::min<std::uint64_t>(sent, info.BytesInFlight);
        return std::min(acknowledged, taken_here_);
    }

    // Reads and drops what the printer sent. False when the connection has ended: closed by
    // the printer (error_ 0) or broken (error_ set).
    bool discard_incoming() {
        char scrap[kDiscardSize];
        for (;;) {
            const int got = recv(socket_, scrap, sizeof scrap, 0);
            if (got > 0) continue;
            if (got == 0) {
                error_ = 0;
                return false;
            }
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) return true;
            error_ = error;
            return false;
        }
    }

    // The connection is gone: what the printer acknowledged on it stays known for the
    // channel, which sends the rest again on the next connection. Bytes the printer may have
    // taken and lost cannot be told apart: without acknowledgements any loss after bytes
    // were sent, with them a reset (not the printer's orderly close) after some were
    // acknowledged, leaves the run unconfirmed.
    void lose() {
        acknowledged_at_loss_ = acknowledged_here().value_or(0);
        const bool orderly = error_ == 0;
        if (acknowledgements_ ? !orderly && acknowledged_at_loss_ > 0 : taken_here_ > 0) doubtful_ = true;
        drop();
    }

    void drop() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

    PrinterAddress address_;
    SOCKET socket_;
    bool acknowledgements_ = false;
    std::uint64_t taken_here_ = 0; // since the connection was made
    std::uint64_t acknowledged_at_loss_ = 0;
    bool doubtful_ = false; // a connection ended in a way that may have lost bytes
    int error_ = 0;
};

} // namespace

PrinterOpening open_socket_printer(const PrinterAddress& address, Deadline deadline) {
    PrinterOpening opening;
    const Connection made = connect_printer(address, deadline);
    if (made.socket == INVALID_SOCKET) {
        opening.status = made.status;
        opening.reason = made.error == WSAETIMEDOUT ? "no answer in time"
                                                    : system_error_text(static_cast<std::uint32_t>(made.error));
        opening.hint = made.status == kNameNotFound ? PrinterHint::check_host : PrinterHint::check_network;
        return opening;
    }
    opening.kind = std::make_unique<SocketPrinter>(address, made.socket);
    return opening;
}

} // namespace platform
