// The socket calls of the network printer kind over Winsock. How much the peer has
// acknowledged comes from SIO_TCP_INFO where the system has it (Windows 10 1703 and later);
// elsewhere (Wine) the system cannot tell.
#include "common/socket_shim.h"

#include "printer_kinds.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr int kMicrosecondsPerMillisecond = 1000;

// SIO_TCP_INFO and its version 0 answer, as Windows documents them (mingw-w64's headers
// lack both): _WSAIORW(IOC_VENDOR, 39).
constexpr DWORD kSioTcpInfo = 0xD8000027;
// WSAIoctl fills this struct byte for byte, so the order, types and padding of the fields must
// stay as they are. Its size also decides in socket_acknowledged whether an answer is complete.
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

SOCKET handle_of(SocketId socket) { return static_cast<SOCKET>(socket); }

// The static runs WSAStartup once, on the first call; later calls get the stored result, a failure
// included. WSAStartup returns its error code directly, so WSAGetLastError is not asked.
int winsock_started() {
    static const int startup = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return startup;
}

// Splits the time because tv_usec holds only the part below a second: 2500 ms becomes tv_sec 2 and
// tv_usec 500000.
timeval timeval_of(int milliseconds) {
    timeval t{};
    t.tv_sec = static_cast<long>(milliseconds / kMillisecondsPerSecond);
    t.tv_usec = static_cast<long>((milliseconds % kMillisecondsPerSecond) * kMicrosecondsPerMillisecond);
    return t;
}

// Waits until the socket can be written (or read) or has failed, `ms` at most. 1 when
// ready, 0 when the time ran out, -1 when it failed (the error in `error`).
int select_one(SOCKET s, bool for_writing, int ms, int& error) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait = timeval_of(ms);
    // Winsock reports a failed non-blocking connect in the except set, not the write set; without
    // `failed`, a refused connection would look like a timeout. Winsock ignores the first
    // argument.
    const int count = select(0, for_writing ? nullptr : &ready, for_writing ? &ready : nullptr, &failed, &wait);
    if (count == SOCKET_ERROR) {
        error = WSAGetLastError();
        return -1;
    }
    if (count == 0) return 0;
    // Tested before success is reported, so a socket that is both ready and failed counts as
    // failed.
    if (FD_ISSET(s, &failed)) {
        int size = sizeof error;
        // When SO_ERROR cannot be read or holds 0, a reset stands in, so that -1 never comes with
        // an error of 0, which socket_connect would pass on as success.
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error == 0) {
            error = WSAECONNRESET;
        }
        return -1;
    }
    return 1;
}

} // namespace

SocketLookup socket_lookup(const std::string& host, const std::string& port) {
    SocketLookup lookup;
    const int startup = winsock_started();
    if (startup != 0) {
        lookup.failure = system_error_text(static_cast<std::uint32_t>(startup));
        return lookup;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port must be given in digits; service names are not looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (result != 0) {
        lookup.failure = system_error_text(static_cast<std::uint32_t>(result));
        return lookup;
    }
    append_addresses(found, lookup.addresses);
    // The list is freed here, so nothing in `lookup` may point into it.
    freeaddrinfo(found);
    return lookup;
}

// Does not start Winsock itself: socket_lookup or another caller of winsock_started must have
// succeeded before, or socket() fails.
SocketId socket_create(const SocketAddress& address, int send_buffer, int& error) {
    const SOCKET s = socket(address.family, address.type, address.protocol);
    if (s == INVALID_SOCKET) {
        error = WSAGetLastError();
        return kNoSocket;
    }
    // Non-blocking mode is what lets socket_connect keep to its deadline, as connect then returns
    // at once with WSAEWOULDBLOCK.
    u_long non_blocking = 1;
    ioctlsocket(s, FIONBIO, &non_blocking);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&send_buffer), sizeof send_buffer);
    return static_cast<SocketId>(s);
}

int socket_connect(SocketId socket, const SocketAddress& address, Deadline deadline) {
    const SOCKET s = handle_of(socket);
    if (connect(s, reinterpret_cast<const sockaddr*>(address.bytes.data()), static_cast<int>(address.size)) == 0) {
        return 0;
    }
    int error = WSAGetLastError();
    // WSAEWOULDBLOCK means the connection is under way; any other error is final and needs no
    // wait.
    if (error != WSAEWOULDBLOCK) return error;
    const int ready = select_one(s, true, printer_ms_left(deadline), error);
    return ready > 0 ? 0 : ready == 0 ? WSAETIMEDOUT : error;
}

long socket_send(SocketId socket, const char* bytes, std::size_t size, int& error) {
    // Winsock takes an int length, so a request of 3,000,000,000 bytes is cut to 2,147,483,647;
    // the caller must go on from the count returned. The parentheses keep a `min` macro of the
    // Windows headers from expanding.
    const int n = ::send(handle_of(socket), bytes, static_cast<int>((std::min<std::size_t>)(size, INT_MAX)), 0);
    if (n == SOCKET_ERROR) {
        error = WSAGetLastError();
        return -1;
    }
    return n;
}

long socket_receive(SocketId socket, char* bytes, std::size_t size, int& error) {
    const int n = recv(handle_of(socket), bytes, static_cast<int>((std::min<std::size_t>)(size, INT_MAX)), 0);
    if (n == SOCKET_ERROR) {
        error = WSAGetLastError();
        return -1;
    }
    // For a nonzero size, 0 means that the peer has ended its side of the connection.
    return n;
}

// The receive itself is the look: one call either way.
bool socket_has_news(SocketId /*socket*/) { return true; }

bool socket_wait(SocketId socket, SocketWait what, int ms) {
    // Only lets the time pass: the socket is not looked at, and false tells the caller nothing
    // became ready.
    if (what == SocketWait::time_only) {
        Sleep(static_cast<DWORD>(ms));
        return false;
    }
    int error = 0;
    // A failed socket counts as ready: the next call on it tells the error.
    return select_one(handle_of(socket), what == SocketWait::writable, ms, error) != 0;
}

// Ends only the sending side; the peer's remaining bytes can still be received.
void socket_shut_down(SocketId socket) { shutdown(handle_of(socket), SD_SEND); }

void socket_close(SocketId socket) { closesocket(handle_of(socket)); }

void socket_push_each_send(SocketId socket) {
    const BOOL on = TRUE;
    // Turns off Nagle's algorithm, so a small send need not wait for earlier bytes to be
    // acknowledged.
    setsockopt(handle_of(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Sent once, less what is still on its way: retransmitted bytes are counted again in
// BytesOut; what has not left the system yet is in neither.
std::optional<std::uint64_t> socket_acknowledged(SocketId socket) {
    TcpInfoV0 info{};
    DWORD version = 0;
    DWORD returned = 0;
    if (WSAIoctl(handle_of(socket), kSioTcpInfo, &version, sizeof version, &info, sizeof info, &returned, nullptr,
                 nullptr) != 0 ||
        returned < sizeof info) {
        // No value means unknown, which the caller must keep apart from 0 bytes acknowledged.
        return std::nullopt;
    }
    // With BytesOut 1000, BytesRetrans 100 and BytesInFlight 300, `sent` is 900 and the result
    // 600. Each min stops the unsigned subtraction at 0 instead of letting it wrap to a huge
    // count.
    const std::uint64_t sent = info.BytesOut - (std::min<std::uint64_t>)(info.BytesOut, info.BytesRetrans);
    return sent - (std::min<std::uint64_t>)(sent, info.BytesInFlight);
}

// Reading SO_ERROR also clears it, so a second call may return 0 for the same failure.
int socket_pending_error(SocketId socket) {
    int error = 0;
    int size = sizeof error;
    if (getsockopt(handle_of(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
        return WSAGetLastError();
    }
    return error;
}

void socket_abort(SocketId socket) {
    // Linger on with a time of 0 makes closesocket drop unsent data and reset the connection, so
    // it must be set before the close.
    const linger at_once{1, 0};
    setsockopt(handle_of(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&at_once), sizeof at_once);
    closesocket(handle_of(socket));
}

SocketFault socket_fault(int error) {
    switch (error) {
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
        return SocketFault::would_block;
    case WSAEINTR:
        return SocketFault::interrupted;
    case WSAETIMEDOUT:
        return SocketFault::timed_out;
    case WSAECONNREFUSED:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAEHOSTDOWN:
    case WSAENETDOWN:
    // Also the code select_one falls back on, so a failure without a known cause ends up as
    // printer_absent.
    case WSAECONNRESET:
    case WSAEADDRNOTAVAIL:
        return SocketFault::printer_absent;
    case WSAEMFILE:
        return SocketFault::too_many_open;
    default:
        return SocketFault::other;
    }
}

// The same code socket_connect returns when its deadline passes; socket_fault turns it into
// timed_out.
int socket_timeout_error() { return WSAETIMEDOUT; }

std::string socket_error_text(int error) { return system_error_text(static_cast<std::uint32_t>(error)); }

std::string socket_host_name() {
    char name[256] = {};
    // The buffer starts zeroed and its last byte is withheld from gethostname, so the name always
    // ends in a zero. Any failure gives an empty string.
    if (winsock_started() != 0 || ::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

} // namespace platform
