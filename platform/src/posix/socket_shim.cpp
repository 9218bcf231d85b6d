// The socket calls of the network printer kind over BSD sockets. The kernel counts the bytes
// the peer acknowledged (TCP_INFO), which the kind's resend and end go by.
#include "common/socket_shim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/tcp.h> // tcp_info with tcpi_bytes_acked and tcpi_bytes_received, which the C library's copy lacks
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Carries the network printer's socket operations out as Linux system calls, keeping no state of
// its own between calls. A connection starts with a lookup, whose addresses are used to create a
// non-blocking socket and then connect it before a deadline. Sending and receiving do not wait, so
// a caller pairs them with the poll-based waits. Errors come back as raw errno values, which
// socket_fault sorts into the classes a caller can act on. The caller owns the socket and ends it
// by an orderly close or by an abort.
int fd_of(SocketId socket) { return static_cast<int>(socket); }

// The kernel writes back in size how much of the structure it filled. An older kernel fills less,
// so a field counts only when needed, the offset of its end, lies within that size; otherwise its
// zero would pass for a real count.
bool tcp_info_of(SocketId socket, tcp_info& info, socklen_t needed) {
    socklen_t size = sizeof info;
    return ::getsockopt(fd_of(socket), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && size >= needed;
}

} // namespace

SocketLookup socket_lookup(const std::string& host, const std::string& port) {
    SocketLookup lookup;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (result != 0) {
        // EAI_SYSTEM only says that the cause is in errno; the other codes have their own texts.
        lookup.failure = result == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(result);
        return lookup;
    }
    append_addresses(found, lookup.addresses);
    ::freeaddrinfo(found);
    return lookup;
}

SocketId socket_create(const SocketAddress& address, int send_buffer, int& error) {
    const int fd = ::socket(address.family, address.type | SOCK_CLOEXEC | SOCK_NONBLOCK, address.protocol);
    if (fd < 0) {
        error = errno;
        return kNoSocket;
    }
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
    return fd;
}

// Returns 0 or an errno value, and leaves the socket open on failure for the caller to close.
int socket_connect(SocketId socket, const SocketAddress& address, Deadline deadline) {
    const int fd = fd_of(socket);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes.data()), static_cast<socklen_t>(address.size)) ==
        0) {
        return 0;
    }
    int error = errno;
    while (error == EINPROGRESS || error == EINTR) {
        // The time left is taken anew on each round, so interruptions do not extend the wait: with
        // 3000 ms to go and a signal after 1000, the next poll waits 2000.
        const int left = printer_ms_left(deadline);
        if (left == 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno != EINTR) return errno;
        // Ready does not mean connected, as a refused connection also wakes the poll. SO_ERROR
        // holds the outcome, 0 for success.
        if (ready > 0) {
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            return error;
        }
    }
    return error;
}

long socket_send(SocketId socket, const char* bytes, std::size_t size, int& error) {
    // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t n = ::send(fd_of(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) error = errno;
    return static_cast<long>(n);
}

long socket_receive(SocketId socket, char* bytes, std::size_t size, int& error) {
    const ssize_t n = ::recv(fd_of(socket), bytes, size, MSG_DONTWAIT);
    if (n < 0) error = errno;
    return static_cast<long>(n);
}

// One poll() tells bytes, the printer's close (POLLRDHUP, POLLHUP) and a reset (POLLERR)
// without taking the socket's lock, as a receive would.
bool socket_has_news(SocketId socket) {
    pollfd p{fd_of(socket), POLLIN | POLLRDHUP, 0};
    // A failed poll (-1) counts as news too.
    return ::poll(&p, 1, 0) != 0;
}

bool socket_wait(SocketId socket, SocketWait what, int ms) {
    if (what == SocketWait::time_only) {
        ::poll(nullptr, 0, ms);
        return false;
    }
    pollfd p{fd_of(socket), static_cast<short>(what == SocketWait::writable ? POLLOUT : POLLIN), 0};
    // An error or hang-up also counts as ready; a timeout or an interrupted wait gives false.
    return ::poll(&p, 1, ms) > 0;
}

void socket_shut_down(SocketId socket) { ::shutdown(fd_of(socket), SHUT_WR); }

void socket_close(SocketId socket) { ::close(fd_of(socket)); }

void socket_push_each_send(SocketId socket) {
    const int on = 1;
    ::setsockopt(fd_of(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::optional<std::uint64_t> socket_acknowledged(SocketId socket) {
    tcp_info info{};
    if (!tcp_info_of(socket, info, offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)) {
        return std::nullopt;
    }
    return info.tcpi_bytes_acked;
}

// Reading SO_ERROR clears it, so a second call does not report the same error again.
int socket_pending_error(SocketId socket) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_of(socket), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

void socket_abort(SocketId socket) {
    // Lingering for zero seconds makes the close discard unsent bytes and reset the connection.
    const linger at_once{1, 0};
    ::setsockopt(fd_of(socket), SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    ::close(fd_of(socket));
}

SocketFault socket_fault(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
        return SocketFault::would_block;
    case EINTR:
        return SocketFault::interrupted;
    case ETIMEDOUT:
        return SocketFault::timed_out;
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case ECONNRESET:
    case EADDRNOTAVAIL:
        return SocketFault::printer_absent;
    case EMFILE:
    case ENFILE:
        return SocketFault::too_many_open;
    default:
        return SocketFault::other;
    }
}

int socket_timeout_error() { return ETIMEDOUT; }

std::string socket_error_text(int error) { return std::strerror(error); }

std::string socket_host_name() {
    char name[256] = {};
    // A truncated name may come without a terminator, so the last zero byte is kept out of reach.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

} // namespace platform
