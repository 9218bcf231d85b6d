// Raw network printers: a bounded, non-blocking TCP connect to each address of the host.
#include "printer_socket.h"

#include "printer.h"
#include "terminal.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint16_t kNameNotFound = 2;
constexpr int kSendBuffer = 16384;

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
