// The record file's file operations on POSIX: a descriptor, read and written at offsets.
#include "common/record_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::record_io {

namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the process's umask

int descriptor_of(NativeFile file) { return static_cast<int>(file); }

// Moves size bytes between memory and the file at offset with pread or pwrite, resuming
// after short transfers and interruptions.
template <typename Bytes, typename Transfer>
bool transfer_all(Transfer transfer, NativeFile file, Bytes* bytes, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = transfer(descriptor_of(file), bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

bool create(const std::string& native, NativeFile& file) {
    const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return false;
    file = fd;
    return true;
}

bool open_existing(const std::string& native, NativeFile& file, std::uint64_t& size) {
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_size < 0) {
        ::close(fd);
        return false;
    }
    file = fd;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool write_at(NativeFile file, const unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return transfer_all(pwrite, file, bytes, size, offset);
}

bool read_at(NativeFile file, unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return transfer_all(pread, file, bytes, size, offset);
}

bool close(NativeFile file) { return ::close(descriptor_of(file)) == 0; }

} // namespace platform::record_io
