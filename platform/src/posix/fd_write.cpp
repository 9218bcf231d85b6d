// Writing a whole buffer to a descriptor.
#include "fd_write.h"

#include <platform/attributes.h>

#include "common/printer_kind.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// A driver without poll() support answers "ready" at once while its writes still would
// block: between such tries the wait is a short sleep instead of a spin.
constexpr int kBusyDeviceRetryMs = 1;

} // namespace

std::size_t write_prefix(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else {
            break;
        }
    }
    return written;
}

ZELTRO_HOT std::size_t write_within(int fd, const char* data, std::size_t size, StallBound& bound) {
    std::size_t written = 0;
    bool ready_but_full = false;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            ready_but_full = false;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || errno != EAGAIN) {
            if (n == 0) errno = EIO;
            break;
        }
        const int left = bound.ms_left(); // the clock is read only here
        if (left == 0) {
            errno = ETIMEDOUT;
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        const int ready =
            ready_but_full ? ::poll(nullptr, 0, std::min(left, kBusyDeviceRetryMs)) : ::poll(&p, 1, bound.wait_ms());
        ready_but_full = ready > 0;
    }
    return written;
}

} // namespace platform
