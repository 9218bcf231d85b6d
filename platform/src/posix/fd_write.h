// Writing a whole buffer to a descriptor.
#ifndef PLATFORM_POSIX_FD_WRITE_H
#define PLATFORM_POSIX_FD_WRITE_H

#include <cstddef>
#include <string_view>

namespace platform {

// Writes every byte, going on after interruptions and short writes and waiting when the
// descriptor is non-blocking and full. False on any other error. Async-signal-safe.
bool write_fully(int fd, const char* data, std::size_t size);

inline bool write_fully(int fd, std::string_view bytes) {
    return write_fully(fd, bytes.data(), bytes.size());
}

} // namespace platform

#endif
