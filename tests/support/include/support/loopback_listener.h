// A TCP listener on the loopback address standing in for a network printer: it accepts
// connections and reads what arrives, or leaves it unread, as a test needs. Every wait is
// bounded.
#ifndef TESTS_SUPPORT_LOOPBACK_LISTENER_H
#define TESTS_SUPPORT_LOOPBACK_LISTENER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace support {

class LoopbackListener {
public:
    // Listens on 127.0.0.1 (or ::1) on a port of the system's choosing. A receive buffer
    // size above 0 makes accepted connections take little before they stop the sender.
    explicit LoopbackListener(bool ipv6 = false, int receive_buffer = 0, int backlog = 4) {
        fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_storage address{};
        socklen_t size = 0;
        if (ipv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            size = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *a;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        uri_ = std::string("socket://") + (ipv6 ? "[::1]" : "127.0.0.1") + ":" + std::to_string(port_);
    }
    ~LoopbackListener() {
        drop();
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    // The printer name that reaches this listener: socket://127.0.0.1:PORT or socket://[::1]:PORT.
    const std::string& uri() const { return uri_; }

    // Waits for the next connection; false when none came in time.
    bool accept(std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) {
        drop();
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        connection_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        ended_ = false;
        return connection_ >= 0;
    }

    // Reads the connection until the other side closes it, or until nothing came for
    // `quiet` (when quiet is above 0), or until `limit` has passed in all.
    std::string read(std::chrono::milliseconds quiet = std::chrono::milliseconds(0),
                     std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        std::string received;
        const auto give_up = std::chrono::steady_clock::now() + limit;
        char buffer[65536];
        while (connection_ >= 0 && std::chrono::steady_clock::now() < give_up) {
            pollfd p{connection_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            const int wait =
                quiet.count() > 0 ? static_cast<int>(std::min(quiet, left).count()) : static_cast<int>(left.count());
            if (::poll(&p, 1, std::max(wait, 0)) <= 0) break;
            const ssize_t n = ::read(connection_, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

    // Reads at most `count` bytes, waiting at most `limit` in all; fewer when the other side
    // closed the connection (then ended() is true) or the time ran out.
    std::string read_up_to(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        std::string received;
        const auto give_up = std::chrono::steady_clock::now() + limit;
        char buffer[65536];
        while (connection_ >= 0 && received.size() < count && std::chrono::steady_clock::now() < give_up) {
            pollfd p{connection_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) break;
            const ssize_t n = ::read(connection_, buffer, std::min(sizeof buffer, count - received.size()));
            if (n <= 0) {
                ended_ = true;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }
    bool ended() const { return ended_; }

    // Sends bytes to the other side, as a printer's status report.
    bool write(std::string_view bytes) {
        return connection_ >= 0 &&
               ::write(connection_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Bytes that arrived (and were acknowledged) but have not been read.
    int unread() const {
        int count = 0;
        return connection_ >= 0 && ::ioctl(connection_, FIONREAD, &count) == 0 ? count : 0;
    }

    // Hands the accepted connection over to the caller, who closes it; -1 when there is none.
    int release() {
        const int connection = connection_;
        connection_ = -1;
        return connection;
    }

    // Closes the connection the ordinary way.
    void close() { drop(); }

    // Closes the printer's sending side in order (the other side reads the end of the
    // stream), leaving what arrived unread.
    void close_sending() {
        if (connection_ >= 0) ::shutdown(connection_, SHUT_WR);
    }

    // Takes no further connections: a new one is refused.
    void stop_listening() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Closes the connection with a reset, as a printer that was switched off.
    void reset() {
        if (connection_ < 0) return;
        const linger abort{1, 0};
        ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        drop();
    }

private:
    void drop() {
        if (connection_ >= 0) ::close(connection_);
        connection_ = -1;
    }

    int fd_ = -1;
    int connection_ = -1;
    bool ended_ = false;
    int port_ = 0;
    std::string uri_;
};

} // namespace support

#endif
