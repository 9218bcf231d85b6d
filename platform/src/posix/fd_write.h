// Writing a whole buffer to a descriptor.
#ifndef PLATFORM_POSIX_FD_WRITE_H
#define PLATFORM_POSIX_FD_WRITE_H

#include <cstddef>
#include <string_view>

namespace platform {

class StallBound;

// Writes as many of the bytes as the descriptor takes, going on after interruptions and
// short writes and waiting when it is non-blocking and full. Returns how many were written
// before an error stopped it (size when none did). Async-signal-safe.
std::size_t write_prefix(int fd, const char* data, std::size_t size);

// Writes the bytes to a non-blocking descriptor, waiting in poll() only when it is full,
// within the bound at most (its clock is read only once a write would block; a wait lasts
// the bound's wait_ms(), so that it looks at the printer's progress meanwhile). Returns how
// many were written; when that is fewer than size, errno tells why (ETIMEDOUT when the time
// ran out). The common case is one write().
std::size_t write_within(int fd, const char* data, std::size_t size, StallBound& bound);

// Writes every byte as write_prefix does; false when an error left some unwritten.
inline bool write_fully(int fd, const char* data, std::size_t size) { return write_prefix(fd, data, size) == size; }

inline bool write_fully(int fd, std::string_view bytes) { return write_fully(fd, bytes.data(), bytes.size()); }

} // namespace platform

#endif
