// The printer channel on real files, FIFOs, sockets and devices.
#include "common/io_status.h"
#include "posix/printer.h"

#include <platform/printer.h>

#include <support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

using support::read_file;

class PrinterChannel : public ::testing::Test {
protected:
    void SetUp() override { TAKE_IO_STATUS(); }
    void TearDown() override {
        printer_close();
        TAKE_IO_STATUS();
    }
    std::string path(const char* name) const { return dir_.path(name); }
    static std::string lines(char mark, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += mark;
            text += "\r\n";
        }
        return text;
    }

    support::TempDir dir_{"printer_test"};
};

TEST_F(PrinterChannel, RegularFileCollectsLinesIn256ByteBlocks) {
    const std::string file = path("prn");
    ASSERT_EQ(printer_open(file.c_str(), true), 0);
    EXPECT_FALSE(printer_is_device());
    for (int i = 0; i < 85; ++i) {
        PRINTER_LINE('.');
    }
    EXPECT_EQ(read_file(file), ""); // 255 bytes wait in the buffer
    PRINTER_LINE('*');
    EXPECT_EQ(read_file(file), (lines('.', 85) + "*").substr(0, 256));
    PRINTER_LINE(static_cast<char>(0));
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(read_file(file), lines('.', 85) + lines('*', 1) + lines('\0', 1));
}

// A limit on the size of the files this process writes (a file system filling up, without
// needing one), put back as it was when the test ends. The channel ignores SIGXFSZ, so a
// write past the limit fails with EFBIG after writing what fits.
class FileSizeLimit {
public:
    FileSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &saved_); }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    void set(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = std::min(bytes, saved_.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// The line numbered index: a mark that changes from line to line, so that a line lost, fed
// twice or out of order shows in the file.
char mark_of(int index) { return static_cast<char>('a' + index % 26); }

std::string marked_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += mark_of(i);
        text += "\r\n";
    }
    return text;
}

// Where two printer files part, for a short failure message instead of kilobytes of text.
std::string first_difference(const std::string& actual, const std::string& expected) {
    const auto diverge = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (diverge.first == actual.end() && diverge.second == expected.end()) return "none";
    return "at byte " + std::to_string(diverge.first - actual.begin()) + " of " + std::to_string(actual.size()) +
           " (expected " + std::to_string(expected.size()) + ")";
}

// A file that fills up while lines go out, with Retries in between: every line is either
// taken (the caller counts it) or refused whole (the caller feeds it again), and the file
// ends up holding exactly the taken lines, whole and in order. Limits around the 256-byte
// hand-overs and lines split by the limit are covered.
TEST_F(PrinterChannel, FileThatFillsUpHoldsExactlyTheTakenLines) {
    constexpr int kLines = 1200;
    for (rlim_t first_limit : {0, 1, 2, 255, 256, 257, 1000, 1024}) {
        SCOPED_TRACE("limit " + std::to_string(first_limit));
        const std::string file = path("full");
        FileSizeLimit limit;
        // Each stage: the space the file has, then lines fed until one is refused.
        const rlim_t stages[] = {first_limit, first_limit, first_limit + 301, RLIM_INFINITY};
        ASSERT_EQ(printer_open(file.c_str(), true), 0);
        int taken = 0;
        int refusals = 0;
        for (rlim_t space : stages) {
            limit.set(space);
            while (taken < kLines) {
                PRINTER_LINE(mark_of(taken)); // after a refusal: the same line again
                if (TAKE_IO_STATUS() != 0) {
                    ++refusals;
                    break;
                }
                ++taken;
            }
            const std::string written = read_file(file);
            EXPECT_LE(written.size(), space);
            const std::string in_order = marked_lines(kLines).substr(0, written.size());
            EXPECT_EQ(first_difference(written, in_order), "none");
        }
        EXPECT_EQ(taken, kLines);
        EXPECT_EQ(refusals, 3); // the first limit twice, then the wider one
        EXPECT_EQ(printer_close(), 0);
        EXPECT_EQ(first_difference(read_file(file), marked_lines(kLines)), "none");
    }
}

// The bytes still buffered at the close that the file will not take: the close reports it.
TEST_F(PrinterChannel, CloseThatCannotHandOverTheRestFails) {
    const std::string file = path("full");
    FileSizeLimit limit;
    limit.set(1000);
    ASSERT_EQ(printer_open(file.c_str(), true), 0);
    for (int i = 0; i < 340; ++i) { // 1020 bytes: three blocks go out, 252 bytes wait
        PRINTER_LINE(mark_of(i));
        ASSERT_EQ(TAKE_IO_STATUS(), 0) << i;
    }
    EXPECT_EQ(read_file(file).size(), 768U);
    EXPECT_EQ(printer_close(), 101);
    EXPECT_EQ(read_file(file), marked_lines(340).substr(0, 1000));
}

TEST_F(PrinterChannel, ExistingFileIsTruncatedAndNewOneCreated) {
    const std::string file = path("old");
    std::ofstream(file) << "old contents that must go";
    ASSERT_EQ(printer_open(file.c_str(), true), 0);
    PRINTER_LINE('x');
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(read_file(file), "x\r\n");

    const std::string fresh = path("fresh");
    ASSERT_EQ(printer_open(fresh.c_str(), true), 0);
    EXPECT_EQ(printer_close(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(PrinterChannel, NothingIsWrittenWhileTheStatusIsSet) {
    const std::string file = path("prn");
    ASSERT_EQ(printer_open(file.c_str(), true), 0);
    set_io_status(101);
    PRINTER_LINE('a');
    EXPECT_EQ(TAKE_IO_STATUS(), 101);
    PRINTER_LINE('b');
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(read_file(file), "b\r\n");
}

TEST_F(PrinterChannel, FifoWithAReaderGetsEveryLineAtOnce) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[64];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    });
    ASSERT_EQ(printer_open(fifo.c_str(), true), 0); // waits briefly for the reader to come
    EXPECT_TRUE(printer_is_device());
    for (int i = 0; i < 3; ++i) {
        PRINTER_LINE('.');
        EXPECT_EQ(TAKE_IO_STATUS(), 0);
    }
    EXPECT_EQ(printer_close(), 0);
    reader.join();
    EXPECT_EQ(received, lines('.', 3));
}

TEST_F(PrinterChannel, FifoWhoseReaderLeftRefusesLines) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(printer_open(fifo.c_str(), true), 0);
    ::close(reader);
    PRINTER_LINE('.'); // no SIGPIPE death: a refused line
    EXPECT_EQ(TAKE_IO_STATUS(), 101);
}

TEST_F(PrinterChannel, FifoWithNoReaderIsADeviceNotReady) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(printer_open(fifo.c_str(), true), 152);
    EXPECT_FALSE(printer_is_open());
}

TEST_F(PrinterChannel, SocketIsADevice) {
    const std::string socket_path = path("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(printer_open(socket_path.c_str(), true), 0);
    EXPECT_TRUE(printer_is_device());
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    PRINTER_LINE('#');
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    char buffer[8] = {};
    EXPECT_EQ(::read(peer, buffer, sizeof buffer), 3); // the line came at once, unbuffered
    EXPECT_EQ(std::string(buffer, 3), "#\r\n");
    ::close(peer);
    ::close(listener);
}

TEST_F(PrinterChannel, DeviceThatRefusesEveryLine) {
    ASSERT_EQ(printer_open("/dev/full", false), 0);
    EXPECT_TRUE(printer_is_device());
    PRINTER_LINE('.');
    EXPECT_EQ(TAKE_IO_STATUS(), 101);
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    PRINTER_LINE('.');
    EXPECT_EQ(TAKE_IO_STATUS(), 101); // still open: the next line is tried again
    EXPECT_EQ(printer_close(), 0);
}

TEST_F(PrinterChannel, LineWithTheChannelClosed) {
    PRINTER_LINE('.');
    EXPECT_EQ(TAKE_IO_STATUS(), 103);
}

TEST_F(PrinterChannel, OpenFailures) {
    const std::string file = path("file");
    std::ofstream(file) << "x";
    const std::string missing_dir = path("missing/prn");
    const std::string through_file = file + "/prn";
    const std::string long_name = path(std::string(300, 'n').c_str());
    const std::string missing_device = path("lp9");
    struct Row {
        const char* what;
        std::string path;
        bool create;
        std::uint16_t status;
    };
    const Row rows[] = {
        {"missing directory", missing_dir, true, 2},
        {"not a directory on the way", through_file, true, 2},
        {"a directory", dir_.path(), true, 5},
        {"name too long", long_name, true, 3},
        {"missing default device, never created", missing_device, false, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(printer_open(row.path.c_str(), row.create), row.status) << row.what;
        EXPECT_FALSE(printer_is_open()) << row.what;
    }
    struct stat info {};
    EXPECT_NE(::stat(missing_device.c_str(), &info), 0);
}

TEST_F(PrinterChannel, NoWriteAccess) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write anywhere";
    }
    const std::string file = path("locked");
    std::ofstream(file) << "x";
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(printer_open(file.c_str(), true), 5);
}

TEST(PrinterStatus, OpenErrorsMapToStatusCodes) {
    struct Row {
        int error;
        std::uint16_t status;
    };
    const Row rows[] = {
        {ENOENT, 2}, {ENOTDIR, 2}, {ENAMETOOLONG, 3}, {EMFILE, 4},   {ENFILE, 4}, {EACCES, 5}, {EPERM, 5}, {EISDIR, 5},
        {EBUSY, 5},  {EROFS, 150}, {ENXIO, 152},      {ENODEV, 152}, {EIO, 162},  {EINVAL, 5}, {ELOOP, 5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(status_of_open_error(row.error), row.status) << row.error;
    }
}

} // namespace
} // namespace platform
