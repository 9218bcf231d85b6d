// The printer channel on Windows: files get the buffered lines at the close, character
// devices one write per line, and failed opens map Windows error numbers to status codes;
// the kinds of printer on their own: a named pipe that stops reading, a network printer on
// a listener of the test, a print queue that does not exist.
#include "win32/printer.h"
#include "win32/printer_kinds.h"

#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <platform/printer.h>

#include <gtest/gtest.h>
#include <support/temp_dir.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Win32Printer, AFileGetsTheBufferedLinesWhenTheChannelCloses) {
    const support::TempDir dir("printer");
    const std::string path = dir.path("lines.out");
    std::ofstream(path) << "old contents, truncated by the open";
    ASSERT_EQ(printer_open(path.c_str()), 0);
    EXPECT_FALSE(printer_is_device());
    for (int i = 0; i < 3; ++i) PRINTER_LINE('*');
    EXPECT_EQ(support::read_file(path), ""); // held in the 256-byte buffer
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(support::read_file(path), "*\r\n*\r\n*\r\n");
    // A full buffer is handed over at once.
    ASSERT_EQ(printer_open(path.c_str()), 0);
    for (int i = 0; i < 86; ++i) PRINTER_LINE('.');
    EXPECT_EQ(support::read_file(path).size(), 256U);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(support::read_file(path).size(), 258U);
}

TEST(Win32Printer, ACharacterDeviceTakesEachLineAtOnce) {
    ASSERT_EQ(printer_open("NUL"), 0);
    EXPECT_TRUE(printer_is_device());
    PRINTER_LINE('x');
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    EXPECT_EQ(printer_close(), 0);
}

TEST(Win32Printer, ALineWithoutAnOpenChannelIsRefused) {
    printer_close();
    PRINTER_LINE('x');
    EXPECT_EQ(TAKE_IO_STATUS(), 103);
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
}

TEST(Win32Printer, FailedOpensGiveTheErrorNumberAsStatus) {
    EXPECT_EQ(printer_open("C:\\no such folder here\\file"), 3); // path not found
    const support::TempDir dir("printer");
    const std::string path = dir.path("held.out");
    HANDLE held = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(printer_open(path.c_str()), 5); // sharing violation (32) reads as access denied
    CloseHandle(held);
}

TEST(Win32Printer, WindowsErrorNumbersMapToStatusCodes) {
    struct Case {
        std::uint32_t error;
        std::uint16_t status;
    };
    const std::vector<Case> cases = {
        {2, 2},    {3, 3},    {4, 4},  {5, 5},   {18, 18},   {19, 150}, // write protected
        {21, 152}, {31, 162}, {32, 5}, {33, 33}, {123, 123},
    };
    for (const Case& c : cases) EXPECT_EQ(status_of_open_error(c.error), c.status) << c.error;
}

// ---- the kinds of printer on their own ----

constexpr Deadline kPatience = 5000;

Deadline in_ms(Deadline milliseconds) { return printer_now_ms() + milliseconds; }

// Hands bytes to a kind, waiting at most the given milliseconds once a write would block.
std::size_t send_within(PrinterKind& kind, const char* bytes, std::size_t size, Deadline milliseconds) {
    StallBound bound(static_cast<int>(milliseconds));
    return kind.send(bytes, size, bound);
}

// Ends a kind's output, waiting at most the given milliseconds without progress.
bool finish_within(PrinterKind& kind, Deadline milliseconds) {
    StallBound bound(static_cast<int>(milliseconds), kind);
    return kind.finish(bound);
}

// A TCP listener on the loopback address standing for a network printer.
class Listener {
public:
    explicit Listener(bool ipv6) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_storage address{};
        int size = 0;
        if (ipv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            size = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *a;
        }
        bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
        listen(socket_, 4);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        const int port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        uri_ = std::string("socket://") + (ipv6 ? "[::1]" : "127.0.0.1") + ":" + std::to_string(port);
    }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    PrinterAddress address() const { return parse_printer_address(uri_); }
    void close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

    // The next connection, or INVALID_SOCKET when none came within a few seconds.
    SOCKET accept_one() const {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(socket_, &ready);
        timeval wait{5, 0};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1) return INVALID_SOCKET;
        return accept(socket_, nullptr, nullptr);
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::string uri_;
};

// Reads a connection until the sender's end, then closes it, as a raw printer does.
std::string read_until_end(SOCKET connection) {
    std::string received;
    char chunk[4096];
    for (int got; (got = recv(connection, chunk, sizeof chunk, 0)) > 0;) received.append(chunk, got);
    closesocket(connection);
    return received;
}

TEST(Win32PrinterKinds, ANetworkPrinterGetsTheBytesAndTheEndWaitsForItsClose) {
    for (const bool ipv6 : {false, true}) {
        Listener printer(ipv6);
        std::future<std::string> received =
            std::async(std::launch::async, [&printer] { return read_until_end(printer.accept_one()); });
        PrinterOpening opening = open_socket_printer(printer.address(), in_ms(kPatience));
        ASSERT_NE(opening.kind, nullptr) << opening.reason;
        EXPECT_FALSE(opening.kind->buffered());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(send_within(*opening.kind, "*\r\n", 3, kPatience), 3U);
        EXPECT_FALSE(opening.kind->lost());
        EXPECT_TRUE(finish_within(*opening.kind, kPatience)) << opening.kind->reason();
        EXPECT_EQ(received.get(), "*\r\n*\r\n*\r\n") << (ipv6 ? "IPv6" : "IPv4");
    }
}

// A printer that only ends its stream (shuts its sending side) still reads: the connection
// is not lost and takes the line. Where the system cannot tell what was acknowledged (Wine),
// nothing can confirm that such a printer read everything: the end says so.
TEST(Win32PrinterKinds, ANetworkPrinterThatEndsItsStreamStillTakesLines) {
    Listener printer(false);
    std::future<std::string> received = std::async(std::launch::async, [&printer] {
        const SOCKET connection = printer.accept_one();
        shutdown(connection, SD_SEND);
        return read_until_end(connection);
    });
    PrinterOpening opening = open_socket_printer(printer.address(), in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    EXPECT_EQ(opening.kind->confirmed(), std::nullopt); // Wine cannot tell what was acknowledged
    Sleep(100);                                         // the end of the printer's stream arrives
    EXPECT_FALSE(opening.kind->lost());
    EXPECT_EQ(send_within(*opening.kind, "A\r\n", 3, kPatience), 3U);
    EXPECT_FALSE(opening.kind->lost());
    EXPECT_FALSE(finish_within(*opening.kind, kPatience));
    EXPECT_NE(opening.kind->reason().find("cannot be told"), std::string::npos) << opening.kind->reason();
    EXPECT_EQ(received.get(), "A\r\n");
}

// Sends lines until the kind finds the connection lost (a printer that closed answers the
// first bytes after its close with a reset, which the next send or look meets).
bool lost_after_sending(PrinterKind& kind) {
    const Deadline give_up = in_ms(kPatience);
    while (!kind.lost() && printer_now_ms() < give_up) {
        send_within(kind, "-\r\n", 3, 100);
        Sleep(10);
    }
    return kind.lost();
}

// Without acknowledgements from the system (Wine has none), bytes sent on a connection that
// was then lost may be lost with it: the run cannot be confirmed, even after Retry
// connected again and the printer took the rest. A printer that closed is found lost at
// the sends after its close.
TEST(Win32PrinterKinds, AConnectionLostAfterBytesLeavesTheRunUnconfirmed) {
    Listener printer(false);
    std::future<std::string> first = std::async(std::launch::async, [&printer] {
        const SOCKET connection = printer.accept_one();
        char line[3];
        const int got = recv(connection, line, sizeof line, MSG_WAITALL);
        closesocket(connection);
        return std::string(line, got > 0 ? static_cast<std::size_t>(got) : 0);
    });
    PrinterOpening opening = open_socket_printer(printer.address(), in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    ASSERT_EQ(opening.kind->confirmed(), std::nullopt);
    EXPECT_EQ(send_within(*opening.kind, "A\r\n", 3, kPatience), 3U);
    EXPECT_EQ(first.get(), "A\r\n");
    ASSERT_TRUE(lost_after_sending(*opening.kind));
    std::future<std::string> second =
        std::async(std::launch::async, [&printer] { return read_until_end(printer.accept_one()); });
    ASSERT_TRUE(opening.kind->reopen(in_ms(kPatience))) << opening.kind->reason();
    EXPECT_EQ(send_within(*opening.kind, "B\r\n", 3, kPatience), 3U);
    EXPECT_FALSE(finish_within(*opening.kind, kPatience));
    EXPECT_NE(opening.kind->reason().find("lost"), std::string::npos) << opening.kind->reason();
    EXPECT_EQ(second.get(), "B\r\n");
}

// A printer that stops reading: the bytes it does not take by the deadline are refused,
// and the end, which waits for its close, is not confirmed.
TEST(Win32PrinterKinds, ANetworkPrinterThatStopsReadingRefusesByTheDeadline) {
    Listener printer(false);
    std::future<SOCKET> connection = std::async(std::launch::async, [&printer] { return printer.accept_one(); });
    PrinterOpening opening = open_socket_printer(printer.address(), in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    const std::string lines(1 << 22, '.');
    const Deadline start = printer_now_ms();
    const std::size_t taken = send_within(*opening.kind, lines.data(), lines.size(), 300);
    EXPECT_LT(taken, lines.size());
    EXPECT_LT(printer_now_ms() - start, kPatience);
    EXPECT_FALSE(opening.kind->lost());
    // Reading again, the printer takes the next bytes, and the end waits for its close.
    std::future<std::string> rest =
        std::async(std::launch::async, [&connection] { return read_until_end(connection.get()); });
    EXPECT_EQ(send_within(*opening.kind, "*\r\n", 3, kPatience), 3U) << opening.kind->reason();
    EXPECT_TRUE(finish_within(*opening.kind, kPatience)) << opening.kind->reason();
    EXPECT_EQ(rest.get(), lines.substr(0, taken) + "*\r\n");
}

TEST(Win32PrinterKinds, TheEndOfANetworkPrinterThatNeverClosesIsNotConfirmed) {
    Listener printer(false);
    std::future<SOCKET> connection = std::async(std::launch::async, [&printer] { return printer.accept_one(); });
    PrinterOpening opening = open_socket_printer(printer.address(), in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    EXPECT_EQ(send_within(*opening.kind, "*\r\n", 3, kPatience), 3U);
    const Deadline start = printer_now_ms();
    EXPECT_FALSE(finish_within(*opening.kind, 300));
    EXPECT_GE(printer_now_ms() - start, 250);
    EXPECT_FALSE(opening.kind->reason().empty());
    closesocket(connection.get());
}

TEST(Win32PrinterKinds, ANetworkPrinterThatRefusesTheConnection) {
    Listener printer(false);
    const PrinterAddress address = printer.address();
    printer.close();
    const PrinterOpening opening = open_socket_printer(address, in_ms(kPatience));
    EXPECT_EQ(opening.kind, nullptr);
    EXPECT_EQ(opening.status, 152); // device not ready
    EXPECT_FALSE(opening.reason.empty());
}

// A named pipe whose reader stops reading: the write is cancelled at the deadline and the
// bytes the pipe took before are counted; once the reader goes on, bytes flow again.
TEST(Win32PrinterKinds, ANamedPipeThatStopsReadingRefusesByTheDeadline) {
    const std::string name = "\\\\.\\pipe\\zeltro-test-" + std::to_string(GetCurrentProcessId());
    HANDLE reader =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    PrinterOpening opening = open_device_printer(name, true, in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    EXPECT_FALSE(opening.kind->buffered());
    const std::string lines(1 << 16, '.');
    const Deadline start = printer_now_ms();
    const std::size_t taken = send_within(*opening.kind, lines.data(), lines.size(), 300);
    EXPECT_LT(taken, lines.size());
    EXPECT_LT(printer_now_ms() - start, kPatience);
    EXPECT_FALSE(opening.kind->reason().empty());
    std::future<std::size_t> drained = std::async(std::launch::async, [reader] {
        std::size_t total = 0;
        char chunk[64];
        for (DWORD got = 0; ReadFile(reader, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0;) total += got;
        return total;
    });
    EXPECT_EQ(send_within(*opening.kind, "*\r\n", 3, kPatience), 3U);
    opening.kind.reset(); // the writer's end closes: the reader sees the end
    EXPECT_EQ(drained.get(), taken + 3);
    CloseHandle(reader);
}

TEST(Win32PrinterKinds, AFileTakesTheBytesInOrder) {
    const support::TempDir dir("printer");
    const std::string path = dir.path("feed.txt");
    std::ofstream(path) << "old contents, emptied by the open";
    PrinterOpening opening = open_device_printer(path, true, in_ms(kPatience));
    ASSERT_NE(opening.kind, nullptr) << opening.reason;
    EXPECT_TRUE(opening.kind->buffered());
    EXPECT_EQ(send_within(*opening.kind, "ab", 2, kPatience), 2U);
    EXPECT_EQ(send_within(*opening.kind, "cd", 2, kPatience), 2U);
    EXPECT_TRUE(finish_within(*opening.kind, kPatience));
    opening.kind.reset();
    EXPECT_EQ(support::read_file(path), "abcd");
}

TEST(Win32PrinterKinds, AMissingPrintQueue) {
    const PrinterOpening opening =
        open_queue_printer(parse_printer_address("printer:zeltro no such queue"), in_ms(kPatience));
    EXPECT_EQ(opening.kind, nullptr);
    EXPECT_EQ(opening.status, 2);
    EXPECT_EQ(opening.reason, "no such print queue");
}

} // namespace
} // namespace platform
