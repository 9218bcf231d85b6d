// CUPS queues as printers (cups:QUEUE): zeltro sends its lines as one raw job to a private
// CUPS scheduler, whose raw queue hands the job to a TCP listener of the test. The
// scheduler is started before these tests and stopped after them (cupsd.sh); CUPS_SERVER
// names its socket.
#include <gtest/gtest.h>

#include <support/loopback_listener.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>

namespace {

using expected::repeat;
const std::string kReportStart = "An unhandled exception occurred at 0x00000000 :\n";
const std::string kReportEnd = "  $00000000\n\n";

std::string report(const std::string& message) { return kReportStart + message + "\n" + kReportEnd; }

class CupsE2E : public ::testing::Test {
protected:
    // Runs zeltro with the environment given, standard output and standard error into files.
    void start(support::Terminal& term, const std::vector<std::string>& args, std::vector<std::string> env) {
        support::SpawnOptions options;
        options.program = ZELTRO_BINARY;
        options.args = args;
        options.env = std::move(env);
        options.stdout_path = dir_.path("stdout");
        options.stderr_path = dir_.path("stderr");
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    std::string standard_output() const { return support::read_file(dir_.path("stdout")); }
    std::string standard_error() const { return support::read_file(dir_.path("stderr")); }

    support::TempDir dir_{"cups_e2e"};
};

#ifdef ZELTRO_HAS_CUPS

// A new raw queue on the test scheduler whose device is the listener.
std::string add_queue(const support::LoopbackListener& printer) {
    static std::atomic<int> counter{0};
    const std::string queue = "zeltro_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    const std::string command =
        "lpadmin -p " + queue + " -E -v socket://127.0.0.1:" + std::to_string(printer.port()) + " -m raw 2>/dev/null";
    return std::system(command.c_str()) == 0 ? queue : "";
}

// The scheduler must be there: the tests fail, not skip, when it is not.
TEST_F(CupsE2E, SchedulerIsRunning) {
    const char* server = std::getenv("CUPS_SERVER");
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server, CUPS_TEST_SOCKET);
    EXPECT_EQ(std::system("lpstat -r | grep -q 'is running'"), 0) << "no CUPS scheduler at " << server;
}

struct JobCase {
    const char* what;
    std::vector<std::string> args;
    std::string keys; // typed in interactive mode, Esc last
    std::string printed;
};

// The printer gets exactly the bytes of the lines fed, byte 0 included, when the process
// ends: at the end of a counted run and after Esc in interactive mode.
TEST_F(CupsE2E, TheJobBringsExactlyTheLinesToThePrinter) {
    const JobCase cases[] = {
        {"counted", {"5/C65"}, "", repeat("A\r\n", 5)},
        {"counted, mark 0, past the buffer", {"300/C0"}, "", repeat(std::string("\0\r\n", 3), 300)},
        {"interactive", {"/I/C42"}, "\r\r\r", repeat("*\r\n", 3)},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.what);
        support::LoopbackListener printer;
        ASSERT_TRUE(printer.ok());
        const std::string queue = add_queue(printer);
        ASSERT_FALSE(queue.empty());
        support::Terminal term(25, 80);
        start(term, c.args, {"ZELTRO_PRN=cups:" + queue});
        if (!c.keys.empty()) {
            ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
            term.send(c.keys);
            ASSERT_TRUE(term.wait_for_text("Righe avanzate: " + std::to_string(c.keys.size()))) << term.screen_text();
            term.send("\x1b");
        }
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        ASSERT_TRUE(printer.accept(std::chrono::milliseconds(20000))) << "the scheduler sent no job";
        EXPECT_EQ(printer.read(), c.printed);
    }
}

// A queue that does not exist, a queue that refuses jobs, and a scheduler that is not
// there: the report at start-up, and the note says which and why.
TEST_F(CupsE2E, QueuesThatCannotTakeAJob) {
    support::LoopbackListener printer;
    ASSERT_TRUE(printer.ok());
    const std::string rejecting = add_queue(printer);
    ASSERT_FALSE(rejecting.empty());
    ASSERT_EQ(std::system(("cupsreject " + rejecting).c_str()), 0);

    struct Case {
        std::string queue, server, message, reason;
    };
    const Case cases[] = {
        {"no_such_queue", CUPS_TEST_SOCKET, "File not found", "no such CUPS queue"},
        {rejecting, CUPS_TEST_SOCKET, "Unknown Run-Time error : 152", "is not accepting jobs"},
        {"any", "/nonexistent/cups.sock", "Unknown Run-Time error : 152", "cannot reach the CUPS scheduler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue + " at " + c.server);
        support::Terminal term(25, 80);
        start(term, {"3"}, {"ZELTRO_PRN=cups:" + c.queue, "CUPS_SERVER=" + c.server});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(), report(c.message));
        const std::string note = "zeltro: cannot open the printer cups:" + c.queue + " (from ZELTRO_PRN): ";
        EXPECT_EQ(standard_error().rfind(note, 0), 0U) << standard_error();
        EXPECT_NE(standard_error().find(c.reason), std::string::npos) << standard_error();
    }
}

#else

TEST_F(CupsE2E, WithoutLibcupsTheFormSaysItIsNotAvailable) {
    support::Terminal term(25, 80);
    start(term, {"3"}, {"ZELTRO_PRN=cups:queue"});
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("Invalid filename"));
    EXPECT_NE(standard_error().find("built without CUPS support"), std::string::npos) << standard_error();
}

#endif

} // namespace
