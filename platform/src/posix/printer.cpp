// The printer channel LST: opened on a device, a file, a network printer or a CUPS queue;
// a line at a time to devices and network printers, through the 256-byte buffer to files.
#include "printer.h"

#include "fd_write.h"
#include "printer_queue.h"
#include "printer_settings.h"
#include "printer_socket.h"
#include "terminal.h"

#include "common/io_status.h"
#include "common/printer_address.h"
#include "common/printer_buffer.h"

#include <platform/console.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kPrinterVariable = "ZELTRO_PRN";
constexpr std::uint16_t kInvalidName = 3;
constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kNotOpen = 103;
constexpr std::uint16_t kDeviceNotReady = 152;
constexpr std::int64_t kFifoReaderWaitMs = 2000;
constexpr int kFifoRetryMs = 10;
constexpr mode_t kNewFileMode = 0666;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr std::size_t kLineSize = 3;
constexpr char kNameReplacement = '?';

struct ErrorStatus {
    int error;
    std::uint16_t status;
};

constexpr std::array<ErrorStatus, 13> kOpenErrors = {{
    {ENOENT, 2},              // File not found
    {ENOTDIR, 2},             //
    {ENAMETOOLONG, 3},        // Invalid filename
    {EMFILE, 4},              // Too many open files
    {ENFILE, 4},              //
    {EACCES, 5},              // Access denied
    {EPERM, 5},               //
    {EISDIR, 5},              //
    {EBUSY, 5},               //
    {EROFS, 150},             // write protected
    {ENXIO, kDeviceNotReady}, // device not ready (also a FIFO with no reader)
    {ENODEV, kDeviceNotReady},
    {EIO, 162}, // general failure
}};
constexpr std::uint16_t kOtherOpenError = 5;

enum class Channel {
    closed,
    file,    // lines collect in the buffer
    device,  // one write per line
    network, // one send per line; a lost connection is made again at the next line
    queue,   // the lines go to a print queue as jobs
};

// Shared with the signal handlers, which hand the buffer over before the process ends.
volatile int g_fd = -1;
Channel g_channel = Channel::closed;
PrinterBuffer g_buffer;

// The print queue while the channel is on one.
std::unique_ptr<PrinterKind> g_queue;

// The network printer, kept to connect again after a lost connection.
PrinterAddress g_address;

// The end of a line the device took only part of before it stopped: it goes out before
// anything else. Feeding the same line again (the Retry after the refusal) completes it
// instead of sending it twice.
char g_tail[kLineSize];
std::size_t g_tail_size = 0;
char g_tail_mark = 0;

// The printer tried last and why it could not be opened, for the note on standard error.
std::string g_tried;
std::string g_reason;

// Hands the buffer to the file. True when the buffer is empty afterwards.
bool hand_over_buffer() {
    return hand_over(g_buffer, [](const char* bytes, std::size_t size) { return write_prefix(g_fd, bytes, size); });
}

// A network printer whose connection was lost is connected again; false when it cannot be.
bool ensure_connected() {
    if (g_fd >= 0) {
        return true;
    }
    std::uint16_t status = 0;
    g_fd = connect_printer_socket(g_address.name, g_address.port, printer_connect_limit_ms(), status, g_reason);
    return g_fd >= 0;
}

// A write error other than running out of time means a network printer's connection is
// gone: it is dropped, to be made again at the next line.
void after_refusal() {
    if (g_channel == Channel::network && errno != ETIMEDOUT && g_fd >= 0) {
        ::close(g_fd);
        g_fd = -1;
    }
    set_io_status(kWriteFailed);
}

// Hands the pending end of a part-taken line over. True when nothing is pending afterwards.
bool hand_over_tail() {
    const std::size_t taken = write_within(g_fd, g_tail, g_tail_size, printer_stall_limit_ms());
    std::memmove(g_tail, g_tail + taken, g_tail_size - taken);
    g_tail_size -= taken;
    return g_tail_size == 0;
}

// A device or a network printer takes each line with one write. A line it has not taken
// within the stall limit, or that an error stopped, is refused; a part it took stays taken
// and the rest waits in the tail.
void hand_over_line(const char* line, std::size_t size) {
    if (g_channel == Channel::network && !ensure_connected()) {
        set_io_status(kWriteFailed);
        return;
    }
    if (g_tail_size > 0) {
        if (!hand_over_tail()) {
            after_refusal();
            return;
        }
        if (line[0] == g_tail_mark) {
            return; // the refused line is now whole
        }
    }
    const std::size_t taken = write_within(g_fd, line, size, printer_stall_limit_ms());
    if (taken == size) {
        return;
    }
    const int error = errno;
    if (taken > 0) {
        g_tail_size = size - taken;
        std::memcpy(g_tail, line + taken, g_tail_size);
        g_tail_mark = line[0];
    }
    errno = error;
    after_refusal();
}

// Puts a line into the file's buffer; a line the full buffer cannot take is refused (101).
void buffer_line(const char* line, std::size_t size) {
    if (!put_line(g_buffer, line, size,
                  [](const char* bytes, std::size_t count) { return write_prefix(g_fd, bytes, count); })) {
        set_io_status(kWriteFailed);
    }
}

bool is_device(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(fd) != 0;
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

// The channel is ready on an open descriptor or CUPS job: SIGPIPE and SIGXFSZ are ignored
// and the buffer is handed over at exit and by the signal handlers.
void start_channel(Channel channel, int fd) {
    static bool exit_hook_installed = false;
    g_channel = channel;
    g_buffer.count = 0;
    g_tail_size = 0;
    g_fd = fd;
    ::signal(SIGPIPE, SIG_IGN); // a reader gone away refuses the line instead of killing us
    ::signal(SIGXFSZ, SIG_IGN); // so does a file grown to the size limit (EFBIG)
    terminal::set_signal_flush(printer_flush_from_signal);
    if (!exit_hook_installed) {
        exit_hook_installed = true;
        std::atexit(close_at_exit);
    }
}

std::uint16_t open_network(const PrinterAddress& address) {
    std::uint16_t status = 0;
    const int fd = connect_printer_socket(address.name, address.port, printer_connect_limit_ms(), status, g_reason);
    if (fd < 0) {
        return status;
    }
    g_address = address;
    start_channel(Channel::network, fd);
    return 0;
}

std::uint16_t open_queue(const PrinterAddress& address) {
    PrinterOpening opening = open_queue_printer(address, terminal::now_ms() + printer_connect_limit_ms());
    if (opening.status != 0) {
        g_reason = opening.reason + "; " + opening.hint;
        return opening.status;
    }
    g_queue = std::move(opening.kind);
    start_channel(Channel::queue, -1);
    return 0;
}

// A line to the print queue; a queue that lost its job starts a new one first, which
// carries the lost job's lines.
void queue_line(const char* line, std::size_t size) {
    const Deadline deadline = terminal::now_ms() + printer_stall_limit_ms();
    if (g_queue->lost() && !g_queue->reopen(deadline)) {
        set_io_status(kWriteFailed);
        return;
    }
    if (g_queue->send(line, size, deadline) != size) set_io_status(kWriteFailed);
}

// With ZELTRO_PRN unset: the first of the default devices that exists, else the first
// one's open error.
std::uint16_t open_default() {
    const std::span<const char* const> paths = default_printer_paths();
    const char* chosen = paths.front();
    for (const char* path : paths) {
        struct stat info {};
        if (::stat(path, &info) == 0) {
            chosen = path;
            break;
        }
    }
    g_tried = chosen;
    for (const char* path : paths.subspan(1)) {
        if (path != chosen) {
            g_tried += std::string(chosen == paths.front() ? " (also tried " : ", ") + path;
        }
    }
    if (chosen == paths.front() && paths.size() > 1) g_tried += ")";
    return printer_open(chosen, false);
}

// A name as it can be shown on a terminal: control bytes become '?'.
std::string printable(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = kNameReplacement;
    }
    return shown;
}

} // namespace

std::uint16_t printer_open_prn() {
    const char* name = std::getenv(kPrinterVariable);
    if (name == nullptr || *name == '\0') {
        return open_default();
    }
    g_tried = name;
    const PrinterAddress address = parse_printer_address(name);
    switch (address.form) {
    case PrinterForm::socket:
        return open_network(address);
    case PrinterForm::cups:
        return open_queue(address);
    case PrinterForm::malformed:
        g_reason = "not a printer name of the form socket://HOST[:PORT] or cups:QUEUE";
        return kInvalidName;
    case PrinterForm::path:
        break;
    }
    return printer_open(name, true);
}

std::string printer_failure_note() {
    return "zeltro: cannot open the printer " + printable(g_tried) + ": " + printable(g_reason) + "; set " +
           kPrinterVariable + " to choose the printer (a device or file path, socket://HOST[:PORT], cups:QUEUE)\n";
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
    printer_close();
    const int fd = open_path(path, create);
    if (fd < 0) {
        g_reason = std::strerror(errno);
        return status_of_open_error(errno);
    }
    const bool device = is_device(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        // A device is written without blocking and waited for in poll(), so a stuck printer
        // refuses the line after the stall limit instead of holding the command for ever.
        ::fcntl(fd, F_SETFL, device ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
    }
    start_channel(device ? Channel::device : Channel::file, fd);
    return 0;
}

bool printer_is_open() { return g_channel != Channel::closed; }

bool printer_is_device() { return g_channel == Channel::device || g_channel == Channel::network; }

std::uint16_t printer_close() {
    const Channel channel = g_channel;
    g_channel = Channel::closed;
    if (channel == Channel::queue) {
        const bool confirmed = g_queue->finish(terminal::now_ms() + printer_stall_limit_ms());
        g_queue.reset();
        return confirmed ? 0 : kWriteFailed;
    }
    if (g_fd < 0) {
        return 0;
    }
    const bool handed_over = g_tail_size > 0 ? hand_over_tail() : hand_over_buffer();
    const bool closed = ::close(g_fd) == 0 || errno == EINTR;
    g_fd = -1;
    return handed_over && closed ? 0 : kWriteFailed;
}

void printer_flush_from_signal() {
    const int fd = g_fd;
    const std::size_t count = g_buffer.count;
    if (fd >= 0 && count > 0) {
        g_buffer.count = 0;
        write_fully(fd, g_buffer.bytes, count);
    }
}

void printer_settle() {
    if (g_channel == Channel::queue) g_queue->settle(terminal::now_ms() + printer_stall_limit_ms());
}

void PRINTER_LINE(char c) {
    if (io_status() != 0) {
        return;
    }
    const char line[kLineSize] = {c, kCarriageReturn, kLineFeed};
    switch (g_channel) {
    case Channel::closed:
        set_io_status(kNotOpen);
        break;
    case Channel::file:
        buffer_line(line, sizeof line);
        break;
    case Channel::device:
    case Channel::network:
        hand_over_line(line, sizeof line);
        break;
    case Channel::queue:
        queue_line(line, sizeof line);
        break;
    }
}

} // namespace platform
