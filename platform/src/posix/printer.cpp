// The printer channel LST: opened on a device or a file, a line at a time to devices,
// through the 256-byte buffer to files.
#include "printer.h"

#include "fd_write.h"
#include "terminal.h"

#include "common/io_status.h"

#include <platform/console.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kDefaultPrinter = "/dev/lp0";
constexpr const char* kPrinterVariable = "ZELTRO_PRN";
constexpr std::size_t kBufferSize = 256;
constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kNotOpen = 103;
constexpr std::uint16_t kDeviceNotReady = 152;
constexpr std::int64_t kFifoReaderWaitMs = 2000;
constexpr int kFifoRetryMs = 10;
constexpr mode_t kNewFileMode = 0666;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

struct ErrorStatus {
    int error;
    std::uint16_t status;
};

constexpr std::array<ErrorStatus, 13> kOpenErrors = {{
    {ENOENT, 2},       // File not found
    {ENOTDIR, 2},      //
    {ENAMETOOLONG, 3}, // Invalid filename
    {EMFILE, 4},       // Too many open files
    {ENFILE, 4},       //
    {EACCES, 5},       // Access denied
    {EPERM, 5},        //
    {EISDIR, 5},       //
    {EBUSY, 5},        //
    {EROFS, 150},      // write protected
    {ENXIO, kDeviceNotReady}, // device not ready (also a FIFO with no reader)
    {ENODEV, kDeviceNotReady},
    {EIO, 162},        // general failure
}};
constexpr std::uint16_t kOtherOpenError = 5;

// Shared with the signal handlers, which hand the buffer over before the process ends.
volatile int g_fd = -1;
bool g_is_device = false;
char g_buffer[kBufferSize];
volatile std::size_t g_buffered = 0;

// Hands the buffer to the file. Bytes the file did not take (a full disk, a size limit)
// move to the front and stay buffered, to go out first at the next hand-over: nothing a
// line was counted for is ever dropped. True when the buffer is empty afterwards.
bool hand_over_buffer() {
    const std::size_t count = g_buffered;
    const std::size_t taken = write_prefix(g_fd, g_buffer, count);
    g_buffered = 0; // a signal arriving during the move hands over nothing rather than a mix
    std::memmove(g_buffer, g_buffer + taken, count - taken);
    g_buffered = count - taken;
    return taken == count;
}

// A device takes each line with one write; a short or failed write refuses the line.
void write_line_to_device(const char* line, std::size_t size) {
    ssize_t n = 0;
    do {
        n = ::write(g_fd, line, size);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(size)) {
        set_io_status(kWriteFailed);
    }
}

// Puts a line into the buffer, handing the buffer over each time it is full. The line goes
// in whole or not at all: when the file takes none of a full buffer, the bytes of the line
// already put in are taken back and the line is refused (101), so that feeding it again
// after a Retry puts it in once. Those bytes are still there to take back, because a line
// is shorter than the buffer: the file takes bytes from the front, and had it taken any of
// the line's, the buffer would have room.
void buffer_line(const char* line, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (g_buffered == kBufferSize) {
            hand_over_buffer();
            if (g_buffered == kBufferSize) {
                g_buffered = g_buffered - i;
                set_io_status(kWriteFailed);
                return;
            }
        }
        g_buffer[g_buffered] = line[i];
        g_buffered = g_buffered + 1;
    }
}

bool is_device(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
           ::isatty(fd) != 0;
}

// A FIFO opened without blocking fails with ENXIO while no one reads it: wait a little for a
// reader, as a printer being switched on, but never for ever.
int open_fifo(const char* path) {
    const std::int64_t give_up = terminal::now_ms() + kFifoReaderWaitMs;
    for (;;) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO || terminal::now_ms() >= give_up) {
            return fd;
        }
        ::poll(nullptr, 0, kFifoRetryMs);
    }
}

int open_socket(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(address.sun_path, path);
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        const int error = errno;
        ::close(fd);
        errno = error;
        if (error != EPROTOTYPE) {
            return -1;
        }
    }
    return -1;
}

int open_path(const char* path, bool create) {
    struct stat info {};
    const bool exists = ::stat(path, &info) == 0;
    if (exists && S_ISFIFO(info.st_mode)) {
        return open_fifo(path);
    }
    if (exists && S_ISSOCK(info.st_mode)) {
        return open_socket(path);
    }
    if (exists && S_ISCHR(info.st_mode)) {
        return ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    }
    // Not blocking, so that a FIFO put there meanwhile cannot hold the start-up.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
    const int fd = ::open(path, flags, kNewFileMode);
    if (fd < 0) {
        return -1;
    }
    struct stat opened {};
    if (create && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void close_at_exit() { printer_close(); }

} // namespace

std::uint16_t printer_open_prn() {
    const char* path = std::getenv(kPrinterVariable);
    if (path != nullptr && *path != '\0') {
        return printer_open(path, true);
    }
    return printer_open(kDefaultPrinter, false);
}

std::uint16_t status_of_open_error(int error) {
    for (const ErrorStatus& row : kOpenErrors) {
        if (row.error == error) {
            return row.status;
        }
    }
    return kOtherOpenError;
}

std::uint16_t printer_open(const char* path, bool create) {
    static bool exit_hook_installed = false;
    printer_close();
    const int fd = open_path(path, create);
    if (fd < 0) {
        return status_of_open_error(errno);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); // writes wait for the device
    }
    g_is_device = is_device(fd);
    g_buffered = 0;
    g_fd = fd;
    ::signal(SIGPIPE, SIG_IGN); // a reader gone away refuses the line instead of killing us
    ::signal(SIGXFSZ, SIG_IGN); // so does a file grown to the size limit (EFBIG)
    terminal::set_signal_flush(printer_flush_from_signal);
    if (!exit_hook_installed) {
        exit_hook_installed = true;
        std::atexit(close_at_exit);
    }
    return 0;
}

bool printer_is_open() { return g_fd >= 0; }

bool printer_is_device() { return g_is_device; }

std::uint16_t printer_close() {
    if (g_fd < 0) {
        return 0;
    }
    const bool handed_over = hand_over_buffer();
    const bool closed = ::close(g_fd) == 0 || errno == EINTR;
    g_fd = -1;
    return handed_over && closed ? 0 : kWriteFailed;
}

void printer_flush_from_signal() {
    const int fd = g_fd;
    const std::size_t count = g_buffered;
    if (fd >= 0 && count > 0) {
        g_buffered = 0;
        write_fully(fd, g_buffer, count);
    }
}

void PRINTER_LINE(char c) {
    if (io_status() != 0) {
        return;
    }
    if (g_fd < 0) {
        set_io_status(kNotOpen);
        return;
    }
    const char line[] = {c, kCarriageReturn, kLineFeed};
    if (g_is_device) {
        write_line_to_device(line, sizeof line);
    } else {
        buffer_line(line, sizeof line);
    }
}

} // namespace platform
