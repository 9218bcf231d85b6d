// The few socket operations the network printer kind (printer_socket.cpp) needs from the
// system, the same calls on every system; each OS folder's socket_shim.cpp implements them
// (BSD sockets, Winsock). Everything the printer kind decides (which address, how long to
// wait, what counts as delivered, the reasons and status codes) is common code above them.
#ifndef PLATFORM_COMMON_SOCKET_SHIM_H
#define PLATFORM_COMMON_SOCKET_SHIM_H

#include "printer_kind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A socket of the system, as a number; kNoSocket when there is none.
using SocketId = std::intptr_t;
inline constexpr SocketId kNoSocket = -1;

// One address a host name gave, as the system's own socket address.
struct SocketAddress {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::array<unsigned char, 128> bytes{};
    std::size_t size = 0;
};

// The addresses of a host and port (TCP), or why there are none.
struct SocketLookup {
    std::vector<SocketAddress> addresses;
    std::string failure; // the system's words when the name could not be looked up
};

// The addresses of the system's list of them (an addrinfo chain, which both systems spell
// alike) in the order given.
template <typename AddressInfo>
void append_addresses(const AddressInfo* found, std::vector<SocketAddress>& addresses) {
    for (const AddressInfo* a = found; a != nullptr; a = a->ai_next) {
        SocketAddress address;
        address.family = a->ai_family;
        address.type = a->ai_socktype;
        address.protocol = a->ai_protocol;
        address.size = (std::min<std::size_t>)(a->ai_addrlen, address.bytes.size());
        std::memcpy(address.bytes.data(), a->ai_addr, address.size);
        addresses.push_back(address);
    }
}

// What a system error number met on a socket means to the printer kind.
enum class SocketFault {
    would_block,    // not now: wait for readiness
    interrupted,    // a signal came: try again
    timed_out,      // no answer in time
    printer_absent, // refused, unreachable, down, reset while connecting
    too_many_open,  // the process or the system has no socket left
    other,
};

// What socket_wait waits for.
enum class SocketWait { readable, writable, time_only };

// Each call that fails leaves the system's error number in `error`.
SocketLookup socket_lookup(const std::string& host, const std::string& port);
// A non-blocking stream socket for the address, with a send buffer of send_buffer bytes.
SocketId socket_create(const SocketAddress& address, int send_buffer, int& error);
// Connects, waiting until the deadline at most; 0, or the error (the timeout's when the time
// ran out).
int socket_connect(SocketId socket, const SocketAddress& address, Deadline deadline);
// Bytes sent without waiting; -1 with the error.
long socket_send(SocketId socket, const char* bytes, std::size_t size, int& error);
// Bytes read without waiting; 0 at the printer's orderly close; -1 with the error.
// Async-signal-safe where the system's receive is.
long socket_receive(SocketId socket, char* bytes, std::size_t size, int& error);
// True when a receive has something to tell (bytes, the printer's close, an error); false
// when it would only say "nothing yet". A cheaper look than a receive where the system has
// one; true (ask the receive) where it has not.
bool socket_has_news(SocketId socket);
// Waits until the socket is ready (or broken) for `what`, or `ms` pass: true when ready.
bool socket_wait(SocketId socket, SocketWait what, int ms);
// Ends our sending side (the printer reads the end of the stream after every byte).
// Async-signal-safe where the system's shutdown is.
void socket_shut_down(SocketId socket);
void socket_close(SocketId socket);
// From now on every byte leaves at once, and so does anything held back so far.
void socket_push_each_send(SocketId socket);
// How many bytes the peer has acknowledged since the connection was made (the system's own
// count, which may include the connection's first sequence number); nullopt when the system
// cannot tell.
std::optional<std::uint64_t> socket_acknowledged(SocketId socket);
// The error that ended the connection (a reset), once the system knows of one; 0 while none.
// Asked where a receive cannot tell (after the peer's end of stream, a receive says only that).
int socket_pending_error(SocketId socket);
// Closes at once with a reset: whatever still waits in the system to be sent is thrown away
// instead of being delivered after the close.
void socket_abort(SocketId socket);
// This computer's name, as the system gives it; empty when it cannot tell.
std::string socket_host_name();
// The meaning of an error number, the number of a timeout, and the system's words for one.
SocketFault socket_fault(int error);
int socket_timeout_error();
std::string socket_error_text(int error);

// A connection to a printer's host (socket://, lpd://), each of its addresses tried in turn
// within the deadline (printer_socket.cpp): the socket, or kNoSocket with the I/O status of
// the failure and the system's reason.
struct PrinterConnection {
    SocketId socket = kNoSocket;
    std::uint16_t status = 0;
    std::string reason;
};
PrinterConnection connect_printer(const std::string& host, const std::string& port, Deadline deadline);
// The opening of a printer whose connection could not be made: its status, reason and advice.
PrinterOpening failed_opening(PrinterConnection failed);

} // namespace platform

#endif
