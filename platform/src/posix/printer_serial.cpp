// Printers on a serial line. The line is opened without waiting for a carrier, its settings
// are saved, and it is made raw: the bytes go out exactly as fed (no CR added to a line
// feed), nothing the printer sends is echoed back to it, and what the printer sends (status
// bytes) is read and dropped. Speed, framing and XON/XOFF stay as found unless the printer
// name sets them. The saved settings go back on every way out: the end, an error exit, a
// terminating signal, and while the process is stopped (Ctrl+Z).
//
// A byte counts as the printer's once the line's output queue no longer holds it
// (TIOCOUTQ). A hang-up (an adapter unplugged, a carrier lost) refuses the line; the same
// path is opened again before the next one, so a device that came back under that name is
// used.
#include "printer_serial.h"

#include "fd_write.h"
#include "printer.h"

#include "common/serial_drain.h"
#include "common/serial_options.h"

#include <platform/attributes.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint16_t kInvalidName = 3;
// While the output queue drains, it is looked at this often.
constexpr int kQueueWatchMs = 20;
constexpr std::size_t kInputChunk = 256;
constexpr const char* kDialoutGroup = "dialout";

struct Speed {
    std::uint32_t baud;
    speed_t code;
};

constexpr std::array kSpeeds = {
    Speed{50, B50},           Speed{75, B75},           Speed{110, B110},         Speed{134, B134},
    Speed{150, B150},         Speed{200, B200},         Speed{300, B300},         Speed{600, B600},
    Speed{1200, B1200},       Speed{1800, B1800},       Speed{2400, B2400},       Speed{4800, B4800},
    Speed{9600, B9600},       Speed{19200, B19200},     Speed{38400, B38400},     Speed{57600, B57600},
    Speed{115200, B115200},   Speed{230400, B230400},
#ifdef B460800
    Speed{460800, B460800},   Speed{500000, B500000},   Speed{576000, B576000},   Speed{921600, B921600},
    Speed{1000000, B1000000}, Speed{1152000, B1152000}, Speed{1500000, B1500000}, Speed{2000000, B2000000},
    Speed{2500000, B2500000}, Speed{3000000, B3000000}, Speed{3500000, B3500000}, Speed{4000000, B4000000},
#endif
};

std::optional<speed_t> speed_code(std::uint32_t baud) {
    for (const Speed& s : kSpeeds) {
        if (s.baud == baud) return s.code;
    }
    return std::nullopt;
}

// Raw input and output; flow control, speed and framing as they are.
termios make_raw(termios modes) {
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | IMAXBEL);
    modes.c_cflag |= CREAD;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Puts the name's settings on `modes`; the reason in words when the line cannot take one.
std::string apply(const SerialOptions& options, termios& modes) {
    if (options.baud) {
        const std::optional<speed_t> code = speed_code(*options.baud);
        if (!code) return "this system has no speed " + std::to_string(*options.baud) + " for serial lines";
        ::cfsetospeed(&modes, *code);
        ::cfsetispeed(&modes, *code);
    }
    if (options.bits) {
        modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        modes.c_cflag |= *options.bits == 7 ? CS7 : CS8;
    }
    if (options.parity) {
        modes.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        if (*options.parity != SerialParity::none) modes.c_cflag |= PARENB;
        if (*options.parity == SerialParity::odd) modes.c_cflag |= PARODD;
    }
    if (options.stop) {
        modes.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        if (*options.stop == 2) modes.c_cflag |= CSTOPB;
    }
    if (options.flow) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        modes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        switch (*options.flow) {
        case SerialFlow::none:
            break;
        case SerialFlow::xonxoff:
            modes.c_iflag |= IXON | IXOFF;
            break;
        case SerialFlow::rtscts:
            modes.c_cflag |= CRTSCTS;
            break;
        case SerialFlow::dtrdsr:
            return "serial lines here have no DTR/DSR flow control (flow=rtscts with the printer's DTR wired to CTS "
                   "does the same)";
        }
    }
    return {};
}

// True when the device's group is the one that serial lines have (dialout).
bool in_dialout_group(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    const group* g = ::getgrgid(info.st_gid);
    return g != nullptr && std::strcmp(g->gr_name, kDialoutGroup) == 0;
}

// Opened without blocking, since a line set to wait for a carrier would hold a blocking open
// for ever; for reading and writing where the user may, else for writing only.
int open_without_waiting(const std::string& path) {
    constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd >= 0 || (errno != EACCES && errno != EPERM)) return fd;
    const int write_only = ::open(path.c_str(), O_WRONLY | kFlags);
    if (write_only < 0) errno = EACCES; // the first failure is the one to report
    return write_only;
}

class SerialPrinter final : public PrinterKind {
public:
    SerialPrinter(std::string path, SerialOptions options) : path_(std::move(path)), options_(options) {}
    ~SerialPrinter() override { release(); }
    SerialPrinter(const SerialPrinter&) = delete;
    SerialPrinter& operator=(const SerialPrinter&) = delete;

    // Opens the line and makes it raw with the name's settings; the opening's failure, or
    // none (status 0).
    PrinterOpening open() {
        const int fd = open_without_waiting(path_);
        if (fd < 0) {
            error_ = errno;
            return open_failure(error_);
        }
        return adopt(fd);
    }

    // The same with the line already open on `fd`, which the printer then owns.
    PrinterOpening adopt(int fd) {
        termios found{};
        if (::isatty(fd) == 0 || ::tcgetattr(fd, &found) != 0) {
            ::close(fd);
            return PrinterOpening{{}, kInvalidName, "not a serial line (a terminal device)", PrinterHint::check_path};
        }
        struct stat info {};
        const bool same_device = ::fstat(fd, &info) == 0 && have_saved_ && info.st_rdev == device_;
        // A line that came back after a hang-up may still have our settings: the ones to put
        // back are those it had first.
        if (!same_device) saved_ = found;
        termios own = make_raw(found);
        const std::string problem = apply(options_, own);
        if (!problem.empty()) {
            ::close(fd);
            return PrinterOpening{{}, kInvalidName, problem, PrinterHint::write_serial_form};
        }
        if (::tcsetattr(fd, TCSANOW, &own) != 0) {
            error_ = errno;
            ::close(fd);
            return PrinterOpening{{}, status_of_open_error(error_), std::strerror(error_), PrinterHint::check_printer};
        }
        termios now{};
        if (options_.baud && ::tcgetattr(fd, &now) == 0 && ::cfgetospeed(&now) != ::cfgetospeed(&own)) {
            ::tcsetattr(fd, TCSANOW, &saved_);
            ::close(fd);
            return PrinterOpening{{},
                                  kInvalidName,
                                  "the line does not take the speed " + std::to_string(*options_.baud),
                                  PrinterHint::write_serial_form};
        }
        fd_ = fd;
        readable_ = (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY;
        own_ = own;
        device_ = info.st_rdev;
        have_saved_ = true;
        own_active_ = 1;
        hung_up_ = false;
        sent_ = 0;
        confirmed_ = 0;
        return {};
    }

    bool buffered() const override { return false; }

    // The printer at the line's other end goes on with the same stream after a hang-up.
    bool resends_whole_lines() const override { return false; }

    // Written without blocking; while the line takes nothing, waited for within the bound,
    // in short steps: each read of the bound asks confirmed(), so that the limit counts anew
    // whenever the line's queue has drained (the channel's rule of the printer's progress).
    ZELTRO_HOT std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        std::size_t written = 0;
        while (written < size && fd_ >= 0) {
            const ssize_t n = ::write(fd_, bytes + written, size - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                sent_ += static_cast<std::uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) {
                note_failure(n == 0 ? EIO : errno);
                break;
            }
            const int left = bound.ms_left();
            if (left == 0) {
                error_ = ETIMEDOUT;
                break;
            }
            if (!wait(std::min(left, kQueueWatchMs))) break;
        }
        // The count of what the line passed on is taken now, while the line can tell: a line
        // hung up before the channel next asks tells nothing, and what it had passed on must
        // not go out again on the next one.
        static_cast<void>(confirmed());
        return written;
    }

    bool lost() override {
        if (fd_ >= 0 && !hung_up_) drop_input();
        return hung_up_;
    }

    std::optional<std::uint64_t> confirmed() const override {
        const int in_queue = queued();
        if (in_queue >= 0) {
            const std::uint64_t left = std::min<std::uint64_t>(static_cast<std::uint64_t>(in_queue), sent_);
            confirmed_ = std::max(confirmed_, sent_ - left);
        }
        return confirmed_;
    }

    bool reopen(Deadline /*deadline*/) override {
        release_descriptor();
        const PrinterOpening failure = open();
        if (failure.status == 0) return true;
        reopen_reason_ = failure.reason;
        return false;
    }

    // Waits until the output queue is empty (drain_serial_queue), within the bound's limit
    // after the queue last shrank; what is left then is discarded.
    bool finish(StallBound& bound) override {
        if (fd_ < 0) return confirmed_ >= sent_;
        const long left = drain_serial_queue(
            bound.deadline(),
            [this]() -> long {
                if (!hung_up_) drop_input();
                return hung_up_ ? -1 : queued();
            },
            [] { ::poll(nullptr, 0, kQueueWatchMs); });
        // A hung-up line tells nothing more: what it confirmed before is what it has.
        const bool emptied = left < 0 ? confirmed_ >= sent_ : left == 0;
        if (left > 0) {
            ::tcflush(fd_, TCOFLUSH);
            finish_reason_ = undrained_reason(left);
        }
        if (emptied) confirmed_ = sent_;
        release();
        return emptied;
    }

    void hand_over_from_signal(const char* bytes, std::size_t size) override {
        const int fd = fd_;
        if (fd < 0) return;
        if (size > 0) write_prefix(fd, bytes, size);
        ::tcsetattr(fd, TCSANOW, &saved_);
        own_active_ = 0;
    }

    void stop_from_signal(bool stopped) override {
        const int fd = fd_;
        if (fd < 0) return;
        if (stopped && own_active_) {
            ::tcsetattr(fd, TCSANOW, &saved_);
            own_active_ = 0;
        } else if (!stopped && !own_active_) {
            ::tcsetattr(fd, TCSANOW, &own_);
            own_active_ = 1;
        }
    }

    std::string reason() const override {
        if (!finish_reason_.empty()) return finish_reason_;
        if (!reopen_reason_.empty()) return reopen_reason_;
        if (hung_up_) return "the line was hung up";
        return std::strerror(error_);
    }

private:
    PrinterOpening open_failure(int error) const {
        const std::uint16_t status = status_of_open_error(error);
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            return PrinterOpening{{}, status, "does not exist", PrinterHint::check_path};
        case EACCES:
        case EPERM:
            return PrinterOpening{{},
                                  status,
                                  std::strerror(error),
                                  in_dialout_group(path_) ? PrinterHint::join_dialout : PrinterHint::check_permissions};
        case ENXIO:
        case ENODEV:
        case EIO:
            return PrinterOpening{{},
                                  status,
                                  "no serial line answers behind the device (" + std::string(std::strerror(error)) +
                                      ")",
                                  PrinterHint::switch_on};
        default:
            return PrinterOpening{{}, status, std::strerror(error), PrinterHint::check_printer};
        }
    }

    // Bytes in the line's output queue; -1 when it cannot tell (a hung-up line).
    int queued() const {
        int count = 0;
        if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &count) != 0) return -1;
        return count;
    }

    // Waits until the line has room or the time is up; false when it was hung up.
    bool wait(int ms) {
        pollfd p{fd_, POLLOUT | POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                note_failure(EIO);
                return false;
            }
            if ((p.revents & POLLIN) != 0) drop_input();
        }
        return !hung_up_;
    }

    // Reads and drops what the printer sent; notes a hang-up.
    void drop_input() {
        if (!readable_) return;
        char chunk[kInputChunk];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) note_failure(EIO);
            return;
        }
    }

    void note_failure(int error) {
        error_ = error;
        if (error == EIO || error == ENXIO || error == ENODEV) hung_up_ = true;
    }

    void release_descriptor() {
        if (fd_ < 0) return;
        const int fd = fd_;
        fd_ = -1;
        ::close(fd);
    }

    // The line's settings back as found, and the line closed.
    void release() {
        if (fd_ < 0) return;
        if (own_active_) ::tcsetattr(fd_, TCSANOW, &saved_);
        own_active_ = 0;
        release_descriptor();
    }

    std::string path_;
    SerialOptions options_;
    volatile int fd_ = -1;
    bool readable_ = true; // opened for reading too (what the printer sends is dropped)
    termios saved_{};
    termios own_{};
    dev_t device_ = 0;
    bool have_saved_ = false;
    volatile std::sig_atomic_t own_active_ = 0;
    bool hung_up_ = false;
    std::uint64_t sent_ = 0;
    mutable std::uint64_t confirmed_ = 0;
    int error_ = 0;
    std::string reopen_reason_;
    std::string finish_reason_;
};

// The line at `path`, opened here (fd -1) or already open on fd.
PrinterOpening open_line(const std::string& path, const SerialOptions& options, int fd = -1) {
    auto printer = std::make_unique<SerialPrinter>(path, options);
    PrinterOpening opening = fd < 0 ? printer->open() : printer->adopt(fd);
    if (opening.status == 0) opening.kind = std::move(printer);
    return opening;
}

} // namespace

PrinterOpening open_serial_printer(const std::string& path, const SerialOptions& options, Deadline /*deadline*/) {
    if (std::optional<PrinterOpening> foreign = refuse_foreign_name(path)) return std::move(*foreign);
    return open_line(path, options);
}

std::optional<PrinterOpening> open_terminal_printer(const std::string& path, Deadline /*deadline*/) {
    // Opened as a line is, to learn whether it is a terminal.
    const int fd = open_without_waiting(path);
    if (fd < 0) {
        if ((errno == EACCES || errno == EPERM) && in_dialout_group(path)) return open_line(path, {});
        return std::nullopt;
    }
    if (::isatty(fd) == 0) {
        ::close(fd);
        return std::nullopt;
    }
    return open_line(path, {}, fd);
}

std::optional<PrinterOpening> refuse_foreign_name(const std::string& name) {
    if (const std::optional<std::string> linux_name = linux_name_of_windows_device(name)) {
        const bool serial_port = linux_name->rfind("/dev/ttyS", 0) == 0;
        std::string reason = "a Windows device name; on Linux the port is " + *linux_name;
        if (serial_port) reason += " (a USB serial adapter is /dev/ttyUSB0)";
        return PrinterOpening{{}, kInvalidName, reason, PrinterHint::write_linux_name};
    }
    if (has_unknown_scheme(name)) {
        const std::string scheme = name.substr(0, name.find(':') + 1);
        return PrinterOpening{{}, kInvalidName, "no printer name here begins with " + scheme, PrinterHint::write_form};
    }
    return std::nullopt;
}

} // namespace platform
