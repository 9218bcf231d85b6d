// Printers reached through a path: character devices, FIFOs, sockets and terminals take a
// line at a time (a terminal is a serial line, printer_serial.cpp); anything else is a file
// whose lines the channel buffers.
#include <platform/attributes.h>

#include "fd_write.h"
#include "printer.h"
#include "printer_serial.h"

#include "common/printer_channel.h"
#include "common/printer_kind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFifoReaderWaitMs = 2000;
constexpr int kFifoRetryMs = 10;
constexpr mode_t kNewFileMode = 0666;

// What a path was found to be before it was opened.
enum class PathType { missing, fifo, socket, device, other };

PathType path_type(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return PathType::missing;
    if (S_ISFIFO(info.st_mode)) return PathType::fifo;
    if (S_ISSOCK(info.st_mode)) return PathType::socket;
    if (S_ISCHR(info.st_mode)) return PathType::device;
    return PathType::other;
}

class DevicePrinter final : public PrinterKind {
public:
    DevicePrinter(int fd, bool buffered) : fd_(fd), buffered_(buffered) {}
    ~DevicePrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    bool buffered() const override { return buffered_; }

    // A file takes what it can at once; a device is written without blocking and waited
    // for until the deadline, so that a stuck printer refuses the line instead of holding
    // the command for ever.
    ZELTRO_HOT std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        // The common case, a device that takes the line at once, is one write() and no more.
        const ssize_t first = buffered_ ? 0 : ::write(fd_, bytes, size);
        if (first == static_cast<ssize_t>(size)) return size;
        return send_rest(bytes, size, first, bound);
    }

    // What a device or file took, it has.
    bool confirms_at_write() const override { return true; }

    bool finish(StallBound& /*bound*/) override {
        const bool closed = ::close(fd_) == 0 || errno == EINTR;
        fd_ = -1;
        return closed;
    }

    void hand_over_from_signal(const char* bytes, std::size_t size) override {
        if (fd_ >= 0 && size > 0) write_prefix(fd_, bytes, size);
    }

    std::string reason() const override { return std::strerror(error_); }

private:
    // A file's hand-over, or what a device did not take at the first write (`first`, its
    // result).
    ZELTRO_COLD ZELTRO_NOINLINE std::size_t send_rest(const char* bytes, std::size_t size, ssize_t first,
                                                      StallBound& bound) {
        std::size_t taken = 0;
        if (buffered_) {
            taken = write_prefix(fd_, bytes, size);
        } else if (first > 0) {
            const auto done = static_cast<std::size_t>(first);
            taken = done + write_within(fd_, bytes + done, size - done, bound);
        } else if (first < 0 && (errno == EINTR || errno == EAGAIN)) {
            taken = write_within(fd_, bytes, size, bound);
        } else if (first == 0) {
            errno = EIO;
        }
        if (taken < size) error_ = errno;
        return taken;
    }

    int fd_;
    bool buffered_;
    int error_ = 0;
};

// A FIFO opened without blocking fails with ENXIO while no one reads it: wait a little for a
// reader, as for a printer being switched on, but never for ever.
int open_fifo(const char* path, Deadline deadline) {
    const Deadline give_up = std::min(deadline, printer_now_ms() + kFifoReaderWaitMs);
    for (;;) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO || printer_now_ms() >= give_up) return fd;
        ::poll(nullptr, 0, kFifoRetryMs);
    }
}

int open_socket_path(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(address.sun_path, path);
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        if (error != EPROTOTYPE) return -1;
    }
    return -1;
}

// True when the path's folder is /dev or lies below it: nothing is ever created there, so
// that a device that is missing (an adapter unplugged) is not replaced by a file.
bool in_device_folder(const char* path) {
    std::string folder(path);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return folder.rfind("/dev/", 0) == 0 || folder == "/dev";
    const std::string real(resolved);
    return real == "/dev" || real.rfind("/dev/", 0) == 0;
}

int open_path(const char* path, PathType type, bool create, Deadline deadline) {
    switch (type) {
    case PathType::fifo:
        return open_fifo(path, deadline);
    case PathType::socket:
        return open_socket_path(path);
    case PathType::device:
        return ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    case PathType::missing:
    case PathType::other:
        break;
    }
    if (create && in_device_folder(path)) create = false;
    // Not blocking, so that a FIFO put there meanwhile cannot hold the start-up.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
    const int fd = ::open(path, flags, kNewFileMode);
    if (fd < 0) return -1;
    struct stat opened {};
    if (create && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool is_device(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(fd) != 0;
}

// The reason in words and the hint for a path that could not be opened.
void explain(PrinterOpening& opening, int error, PathType type, bool named) {
    const std::string system = std::strerror(error);
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        opening.reason = "does not exist";
        opening.hint = named ? PrinterHint::check_path : PrinterHint::connect_printer;
        return;
    case ENXIO:
    case ENODEV:
    case ECONNREFUSED:
        if (type == PathType::fifo || type == PathType::socket) {
            opening.reason = "no program reads it (" + system + ")";
            opening.hint = PrinterHint::start_reader;
        } else {
            opening.reason = "no printer answers behind the device (" + system + ")";
            opening.hint = PrinterHint::switch_on;
        }
        return;
    case EACCES:
    case EPERM:
        opening.reason = system;
        opening.hint = type == PathType::device ? PrinterHint::join_lp_group : PrinterHint::check_permissions;
        return;
    case EROFS:
        opening.reason = system;
        opening.hint = PrinterHint::check_permissions;
        return;
    case EISDIR:
        opening.reason = "is a folder";
        opening.hint = PrinterHint::check_path;
        return;
    default:
        opening.reason = system;
        opening.hint = PrinterHint::check_printer;
        return;
    }
}

} // namespace

PrinterOpening open_device_printer(const std::string& path, bool create, Deadline deadline) {
    if (create) {
        if (std::optional<PrinterOpening> foreign = refuse_foreign_name(path)) return std::move(*foreign);
    }
    PrinterOpening opening;
    const PathType type = path_type(path.c_str());
    if (type == PathType::device) {
        if (std::optional<PrinterOpening> line = open_terminal_printer(path, deadline)) return std::move(*line);
    }
    const int fd = open_path(path.c_str(), type, create, deadline);
    if (fd < 0) {
        const int error = errno;
        opening.status = status_of_open_error(error);
        explain(opening, error, type, create);
        return opening;
    }
    const bool device = is_device(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, device ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
    opening.kind = std::make_unique<DevicePrinter>(fd, !device);
    return opening;
}

} // namespace platform
