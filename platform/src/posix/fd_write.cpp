// Writing a whole buffer to a descriptor.
#include "fd_write.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace platform {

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

} // namespace platform
