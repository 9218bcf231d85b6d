// The printers people have: the default devices in order, raw network printers
// (socket://), and printers that stop taking bytes. zeltro_test_printers is zeltro with its
// default devices looked for in a test folder and short stall and connect limits.
#include <gtest/gtest.h>

#include <support/loopback_listener.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using expected::repeat;
const std::string kPrompt = "Annulla, Riprova  [A,R]";
const std::string kReportStart = "An unhandled exception occurred at 0x00000000 :\n";
const std::string kReportEnd = "  $00000000\n\n";

class PrinterE2E : public ::testing::Test {
protected:
    // A new path in the test's directory, removed after the test.
    std::string scratch(std::string_view stem) {
        return dir_.path(std::to_string(++scratch_count_) + "-" + std::string(stem));
    }

    // Runs a zeltro binary with the environment given, standard output and standard error
    // into files.
    void start(support::Terminal& term, const char* binary, const std::vector<std::string>& args,
               std::vector<std::string> env, std::vector<std::string> unset = {}) {
        stdout_path_ = scratch("stdout");
        stderr_path_ = scratch("stderr");
        support::SpawnOptions options;
        options.program = binary;
        options.args = args;
        options.env = std::move(env);
        options.unset_env = std::move(unset);
        options.stdout_path = stdout_path_;
        options.stderr_path = stderr_path_;
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    std::string standard_output() const { return support::read_file(stdout_path_); }
    std::string standard_error() const { return support::read_file(stderr_path_); }

    support::TempDir dir_{"printers_e2e"};
    int scratch_count_ = 0;
    std::string stdout_path_;
    std::string stderr_path_;
};

std::string report(const std::string& message) { return kReportStart + message + "\n" + kReportEnd; }

// ---- the default devices -----------------------------------------------------------

// What stands at a default device's place in the test folder: nothing, a file (a printer
// that takes lines), or a FIFO that no program reads, which refuses to open with ENXIO as a
// parallel port with no printer behind it does.
enum class Device { none, printer, no_printer };

struct DefaultCase {
    const char* what;
    Device lp0, usb_lp0;
    int exit_code;
    const char* fed;  // the device that gets the lines
    const char* note; // otherwise: the note after "cannot open the printer: ", with DIR for the folder
};

std::string with_folder(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
        text.replace(at, 3, dir);
    return text;
}

TEST_F(PrinterE2E, DefaultDevicesAreTriedInOrder) {
    const std::string choose = ", or set ZELTRO_PRN to choose the printer (a device or file path, "
                               "socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE, cups:QUEUE)\n";
    const std::string no_reader = "no program reads it (No such device or address)";
    const DefaultCase cases[] = {
        {"parallel and USB", Device::printer, Device::printer, 0, "/lp0", nullptr},
        {"USB only", Device::none, Device::printer, 0, "/usb/lp0", nullptr},
        {"parallel only", Device::printer, Device::none, 0, "/lp0", nullptr},
        {"parallel port without a printer, and USB", Device::no_printer, Device::printer, 0, "/usb/lp0", nullptr},
        {"none", Device::none, Device::none, 217, nullptr,
         "DIR/lp0: does not exist, DIR/usb/lp0: does not exist; connect a printer"},
        {"parallel port without a printer only", Device::no_printer, Device::none, 217, nullptr,
         "DIR/lp0: no program reads it (No such device or address), DIR/usb/lp0: does not exist; start the "
         "program that reads it"},
        {"neither has a printer", Device::no_printer, Device::no_printer, 217, nullptr,
         "DIR/lp0: no program reads it (No such device or address), DIR/usb/lp0: no program reads it (No such "
         "device or address); start the program that reads it"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch("devices");
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/usb").c_str(), 0700), 0);
        for (auto [device, name] : {std::pair{c.lp0, "/lp0"}, std::pair{c.usb_lp0, "/usb/lp0"}}) {
            if (device == Device::printer) close(open((dir + name).c_str(), O_WRONLY | O_CREAT, 0600));
            if (device == Device::no_printer) {
                ASSERT_EQ(mkfifo((dir + name).c_str(), 0600), 0);
            }
        }
        support::Terminal term(25, 80);
        start(term, ZELTRO_TEST_PRINTERS_BINARY, {"2/C65"}, {"ZELTRO_TEST_DEVICES=" + dir}, {"ZELTRO_PRN"});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), c.exit_code);
        if (c.fed != nullptr) {
            EXPECT_EQ(support::read_file(dir + c.fed), repeat("A\r\n", 2));
            EXPECT_EQ(standard_output(), "");
            continue;
        }
        // The report is that of the first device there is; the note says what each device
        // gave, one hint, and the variable.
        EXPECT_EQ(standard_output(),
                  report(c.lp0 == Device::no_printer ? "Unknown Run-Time error : 152" : "File not found"));
        EXPECT_EQ(standard_error(), "zeltro: cannot open the printer: " + with_folder(c.note, dir) + choose);
    }
}

// A ZELTRO_PRN of blanks only names no printer: the default devices are used, and no file
// named by the blanks is made.
TEST_F(PrinterE2E, BlankPrinterVariableCountsAsUnset) {
    const std::string dir = scratch("devices");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    close(open((dir + "/lp0").c_str(), O_WRONLY | O_CREAT, 0600));
    const std::string cwd = scratch("cwd");
    ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
    for (const char* blanks : {" ", "  \t "}) {
        SCOPED_TRACE(std::string("\"") + blanks + "\"");
        support::Terminal term(25, 80);
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = {"1/C66"};
        options.env = {std::string("ZELTRO_PRN=") + blanks, "ZELTRO_TEST_DEVICES=" + dir};
        options.cwd = cwd;
        ASSERT_TRUE(term.spawn(options)) << term.error();
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        EXPECT_EQ(support::read_file(dir + "/lp0"), "B\r\n");
        EXPECT_EQ(access((cwd + "/" + blanks).c_str(), F_OK), -1);
        truncate((dir + "/lp0").c_str(), 0);
    }
}

// A printer name carrying terminal commands (CSI as a C1 byte and in UTF-8, ESC, BEL) is
// shown with '?' for each control character in the note.
TEST_F(PrinterE2E, ControlBytesInThePrinterNameAreNotPassedToTheTerminal) {
    const std::string name = "/nonexistent/\x9b"
                             "2J\xc2\x9b"
                             "31m\x1b]0;x\x07";
    support::Terminal term(25, 80);
    start(term, ZELTRO_BINARY, {"1"}, {"ZELTRO_PRN=" + name});
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_error(), "zeltro: cannot open the printer /nonexistent/?2J?31m?]0;x? (from ZELTRO_PRN): does "
                                "not exist; check the path\n");
}

// ---- network printers --------------------------------------------------------------

class NetworkPrinter : public PrinterE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(NetworkPrinter, GetsTheLinesOverTcp) {
    support::LoopbackListener printer(GetParam());
    if (!printer.ok()) GTEST_SKIP() << "no loopback address for this family";
    // The printer reads the job to its end and closes, as raw printers do.
    auto received = std::async(std::launch::async, [&] {
        std::string job = printer.accept() ? printer.read() : "(none)";
        printer.close();
        return job;
    });
    support::Terminal term(25, 80);
    start(term, ZELTRO_BINARY, {"5/C65"}, {"ZELTRO_PRN=" + printer.uri()});
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(0), "fatto.");
    EXPECT_EQ(received.get(), repeat("A\r\n", 5));
}

INSTANTIATE_TEST_SUITE_P(Families, NetworkPrinter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "IPv6" : "IPv4"; });

// A network printer that cannot be reached at start-up gives the report with the status of
// a device that is not ready, and the note says why.
TEST_F(PrinterE2E, NetworkPrinterThatCannotBeReached) {
    std::string refused;
    {
        support::LoopbackListener gone;
        ASSERT_TRUE(gone.ok());
        refused = gone.uri(); // nothing listens there once it is closed
    }
    // A listener whose queue is full drops new connections without an answer, so the
    // connection attempt runs into the (short, in this build) connect limit.
    support::LoopbackListener full(false, 0, 0);
    ASSERT_TRUE(full.ok());
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(full.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);

    struct Case {
        std::string printer, message, reason;
    };
    const Case cases[] = {
        {refused, "Unknown Run-Time error : 152", "Connection refused"},
        {full.uri(), "Unknown Run-Time error : 152", "Connection timed out"},
        {"socket://127.0.0.1:65536", "Invalid filename", "not a printer name of the form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        support::Terminal term(25, 80);
        start(term, ZELTRO_TEST_PRINTERS_BINARY, {"3"}, {"ZELTRO_PRN=" + c.printer, "ZELTRO_TEST_CONNECT_MS=300"});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(), report(c.message));
        EXPECT_EQ(standard_error().rfind(
                      "zeltro: cannot open the printer " + c.printer + " (from ZELTRO_PRN): " + c.reason, 0),
                  0U)
            << standard_error();
    }
    close(filler);
}

// ---- printers that stop taking bytes -----------------------------------------------

// A network printer that stops reading: the line it does not take within the stall limit
// is refused and the prompt appears. The printer then reads what it had been sent and is
// switched off: Retry finds the connection gone, and the prompt comes again. The next
// Retry connects anew and the printer gets every line exactly once; yet a printer switched
// off may have lost lines it had acknowledged, which the command cannot tell, so the run
// ends with the report and 217, without "fatto.".
TEST_F(PrinterE2E, StuckNetworkPrinterGivesThePromptAndRetryConnectsAgain) {
    constexpr int kLines = 32767;
    support::LoopbackListener printer(false, 4096);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    start(term, ZELTRO_TEST_PRINTERS_BINARY, {std::to_string(kLines) + "/C66"},
          {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=300"});
    ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text(); // nothing read yet: stuck
    ASSERT_TRUE(printer.accept());

    std::string received = printer.read(std::chrono::milliseconds(300));
    EXPECT_LT(received.size(), kLines * 3U);
    printer.reset();
    term.send("r");
    ASSERT_TRUE(term.wait_until([&] { return term.row(5) == kPrompt; })) << term.screen_text();

    auto rest = std::async(std::launch::async, [&] { return printer.accept() ? printer.read() : "(none)"; });
    term.send("r");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    received += rest.get();
    EXPECT_EQ(received.size(), kLines * 3U);
    EXPECT_EQ(received, repeat("B\r\n", kLines));
}

// A FIFO whose reader stops reading fills up; the line that does not fit within the stall
// limit is refused. Once the reader reads again, Retry sends it, once.
TEST_F(PrinterE2E, FifoWhoseReaderStopsGivesThePromptAndRetrySendsTheLineOnce) {
    constexpr int kLines = 32767; // more than a pipe holds
    const std::string fifo = scratch("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::promise<void> read_now;
    auto reader = std::async(std::launch::async, [&, go = read_now.get_future()]() mutable {
        std::string received;
        const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return received;
        go.wait();
        char buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        return received;
    });
    support::Terminal term(25, 80);
    start(term, ZELTRO_TEST_PRINTERS_BINARY, {std::to_string(kLines) + "/C67"},
          {"ZELTRO_PRN=" + fifo, "ZELTRO_TEST_STALL_MS=300"});
    const bool prompted = term.wait_for_text(kPrompt);
    read_now.set_value();
    if (!prompted) term.signal(SIGKILL);
    ASSERT_TRUE(prompted) << term.screen_text();
    term.send("R");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(3), "fatto.");
    EXPECT_EQ(reader.get(), repeat("C\r\n", kLines));
}

} // namespace
