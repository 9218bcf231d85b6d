// The printers a Windows user has, reached by zeltro.exe under Wine through ZELTRO_PRN:
// network printers (a loopback listener of the test stands for one), device names through
// the prefix's dosdevices links, a file path, a named pipe served by a Windows program of
// the test, and print queues of a private CUPS scheduler, which Wine's spooler lists and
// hands RAW jobs to. The test build of zeltro.exe has short stall and connect limits.
#include <gtest/gtest.h>

#include <support/loopback_listener.h>
#include <support/lpd_server.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

using expected::kInvio;
using expected::kStopped;
using expected::repeat;

const std::string kPrompt = "Annulla, Riprova  [A,R]"; // as a row reads, without its trailing blank
const support::Millis kWineWait{30000};
const std::string kDosDevices = std::string(ZELTRO_WINE_PREFIX) + "/dosdevices/";
const std::string kReportStart = "An unhandled exception occurred at 0x00000000 :\n";
const std::string kReportEnd = "  $00000000\n\n";

std::string report(const std::string& message) { return kReportStart + message + "\n" + kReportEnd; }

// A Linux path as Wine's drive Z: shows it.
std::string windows_path(const std::string& path) {
    std::string shown = "Z:" + path;
    for (char& c : shown) {
        if (c == '/') c = '\\';
    }
    return shown;
}

// Reads what the listener's next connection brings until zeltro ends it, then closes it in
// order, as a raw printer does once it has read everything.
std::future<std::string> print_one_connection(support::LoopbackListener& printer) {
    return std::async(std::launch::async, [&printer] {
        if (!printer.accept(support::Millis(20000))) return std::string("(no connection)");
        std::string received = printer.read();
        printer.close();
        return received;
    });
}

// The settings given, after limits that a busy machine meets; a test of a stuck printer
// sets its own short ones.
std::vector<std::string> with_patient_limits(std::vector<std::string> env) {
    for (const char* name : {"ZELTRO_TEST_STALL_MS=", "ZELTRO_TEST_CONNECT_MS="}) {
        const bool set =
            std::any_of(env.begin(), env.end(), [name](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (!set) env.insert(env.begin(), std::string(name) + "10000");
    }
    return env;
}

class WinePrinters : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& link : links_) unlink(link.c_str());
    }

    // Runs the test build of zeltro.exe with the environment given, standard output into a
    // file, and standard error too when `capture_errors` (Wine then draws its console
    // elsewhere than on the terminal: the screen is not read in those runs).
    void start(support::Terminal& term, const std::vector<std::string>& args, std::vector<std::string> env,
               bool capture_errors = false) {
        std::vector<std::string> wine_args{ZELTRO_TEST_EXE};
        wine_args.insert(wine_args.end(), args.begin(), args.end());
        support::SpawnOptions options;
        options.program = ZELTRO_WINE_RUN;
        options.args = wine_args;
        options.env = with_patient_limits(std::move(env));
        options.stdout_path = dir_.path("stdout");
        if (capture_errors) options.stderr_path = dir_.path("stderr");
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    // Lines for a printer that reads nothing: more than its small receive queue (4 KB) and the
    // system's send buffer hold. Each line costs Wine two socket calls, slow on a busy
    // machine: the waits are generous.
    static constexpr int kStuckLines = 8000;
    static constexpr support::Millis kSlowWait{120000};

    // Starts a counted feed of kStuckLines to `printer`, which reads nothing, and waits for
    // the prompt that its stall gives.
    void feed_until_the_prompt(support::Terminal& term, support::LoopbackListener& printer) {
        start(term, {std::to_string(kStuckLines) + "/C66"},
              {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=2000"});
        ASSERT_TRUE(printer.accept(kWineWait));
        ASSERT_TRUE(term.wait_for_text(kPrompt, kSlowWait)) << term.screen_text();
    }

    // Runs a counted feed to completion; true when it ended.
    bool run_to_end(support::Terminal& term, const std::vector<std::string>& args, std::vector<std::string> env,
                    bool capture_errors = false) {
        start(term, args, std::move(env), capture_errors);
        return term.wait_for_exit(kWineWait);
    }

    std::string standard_output() const { return support::read_file(dir_.path("stdout")); }
    std::string standard_error() const { return support::read_file(dir_.path("stderr")); }

    // Points a DOS device name of the prefix (lowercase, as dosdevices has it) at target.
    void link_device(const std::string& device, const std::string& target) {
        const std::string link = kDosDevices + device;
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
        links_.push_back(link);
    }

    support::TempDir dir_{"wine_printers"};
    std::vector<std::string> links_;
};

// ---- network printers ----

TEST_F(WinePrinters, ANetworkPrinterGetsExactlyTheLines) {
    for (const bool ipv6 : {false, true}) {
        support::LoopbackListener printer(ipv6);
        ASSERT_TRUE(printer.ok());
        std::future<std::string> received = print_one_connection(printer);
        support::Terminal term(25, 80);
        ASSERT_TRUE(run_to_end(term, {"3/C42"}, {"ZELTRO_PRN=" + printer.uri()})) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0) << printer.uri() << "\n" << term.screen_text();
        EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
        EXPECT_EQ(received.get(), repeat("*\r\n", 3)) << printer.uri();
    }
}

// A printer that stops reading: the line it does not take within the stall limit gives the
// prompt; once it reads again, Retry goes on and every line arrives exactly once.
TEST_F(WinePrinters, AStuckNetworkPrinterGivesThePromptAndRetryFeedsEveryLineOnce) {
    support::LoopbackListener printer(false, 4096);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    ASSERT_NO_FATAL_FAILURE(feed_until_the_prompt(term, printer));
    std::future<std::string> received = std::async(std::launch::async, [&printer] {
        std::string bytes = printer.read(support::Millis(0), kSlowWait);
        printer.close();
        return bytes;
    });
    term.wait_for_quiet();
    term.send("r");
    ASSERT_TRUE(term.wait_for_exit(kSlowWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
    EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
    const std::string bytes = received.get();
    EXPECT_EQ(bytes.size(), 3U * kStuckLines);
    EXPECT_EQ(bytes, repeat("B\r\n", kStuckLines));
}

// A printer that closes its side in order while lines it took are not acknowledged (it
// stopped reading, the command is at the prompt) and takes no new connection: Annulla ends
// with the report and 217, as on Linux (printer_delivery_e2e_test), here where the system
// cannot tell what the printer acknowledged.
TEST_F(WinePrinters, APrinterThatClosesInOrderBeforeAcknowledgingEverythingGives217) {
    support::LoopbackListener printer(false, 4096);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    ASSERT_NO_FATAL_FAILURE(feed_until_the_prompt(term, printer));
    EXPECT_GT(printer.unread(), 0);
    printer.close_sending();
    printer.stop_listening();
    term.wait_for_quiet();
    term.send("a");
    ASSERT_TRUE(term.wait_for_exit(kSlowWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217) << term.screen_text();
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    EXPECT_EQ(standard_output(), report("Disk Full"));
}

TEST_F(WinePrinters, ANetworkPrinterThatRefusesTheConnection) {
    std::string uri;
    {
        support::LoopbackListener gone(false);
        uri = gone.uri();
    }
    support::Terminal term(25, 80);
    ASSERT_TRUE(run_to_end(term, {"3"}, {"ZELTRO_PRN=" + uri, "ZELTRO_TEST_CONNECT_MS=2000"}, true));
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("Unknown Run-Time error : 152"));
    const std::string note = standard_error();
    EXPECT_NE(note.find("cannot open the printer " + uri + " (from ZELTRO_PRN): "), std::string::npos) << note;
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1) << note;
}

// ---- LPD print servers ----

// A counted run is one job with exactly its lines; a job the server refuses (here its data
// file) gives the prompt at the next line in interactive use, and the line after Retry goes
// out with the lost one in a new job, once: counted 2, the accepted jobs hold 2.
TEST_F(WinePrinters, AnLpdServerGetsOneJobPerRunAndRetrySendsALostJobOnce) {
    support::LpdServer server;
    ASSERT_TRUE(server.ok());
    support::Terminal term(25, 80);
    ASSERT_TRUE(run_to_end(term, {"3/C42"}, {"ZELTRO_PRN=" + server.uri("text")})) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
    ASSERT_EQ(server.jobs().size(), 1U);
    EXPECT_EQ(server.jobs()[0].queue, "text");
    EXPECT_EQ(server.jobs()[0].data_command.substr(0, 5), "\3"
                                                          "9 df");
    EXPECT_EQ(server.printed(), repeat("*\r\n", 3));

    support::LpdServer refusing({support::LpdServer::Behaviour::refuse_data_file});
    ASSERT_TRUE(refusing.ok());
    support::Terminal interactive(25, 80);
    start(interactive, {"/I/C66"}, {"ZELTRO_PRN=" + refusing.uri("text"), "ZELTRO_TEST_STALL_MS=2000"});
    ASSERT_TRUE(interactive.wait_for_text("Righe avanzate: 0", kWineWait)) << interactive.screen_text();
    interactive.wait_for_quiet();
    interactive.send("\r");
    ASSERT_TRUE(interactive.wait_for_text("Righe avanzate: 1", kWineWait)) << interactive.screen_text();
    ASSERT_TRUE(refusing.wait_for_jobs(1, kWineWait));
    interactive.wait_for_quiet();
    interactive.send("\r");
    ASSERT_TRUE(interactive.wait_for_text(kPrompt, kWineWait)) << interactive.screen_text();
    interactive.wait_for_quiet();
    interactive.send("r");
    ASSERT_TRUE(interactive.wait_for_text("[A,R] R", kWineWait)) << interactive.screen_text();
    interactive.wait_for_quiet();
    interactive.send("\r");
    ASSERT_TRUE(interactive.wait_for_text("Righe avanzate: 2", kWineWait)) << interactive.screen_text();
    ASSERT_TRUE(refusing.wait_for_jobs(2, kWineWait));
    interactive.wait_for_quiet();
    interactive.send("\x1b");
    ASSERT_TRUE(interactive.wait_for_exit(kWineWait)) << interactive.screen_text();
    EXPECT_EQ(interactive.exit_code(), 0);
    ASSERT_EQ(refusing.jobs().size(), 2U);
    EXPECT_FALSE(refusing.jobs()[0].accepted);
    EXPECT_EQ(refusing.printed(), repeat("B\r\n", 2));
}

// The spooler speaks IPP on Windows: ipp:// says how to reach the printer through it.
TEST_F(WinePrinters, AnIppPrinterIsReachedThroughTheSpooler) {
    for (const std::string printer : {"ipp://127.0.0.1/ipp/print", "ipps://printer.lan:443/ipp/print"}) {
        support::Terminal term(25, 80);
        ASSERT_TRUE(run_to_end(term, {"3"}, {"ZELTRO_PRN=" + printer}, true)) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(), report("Invalid filename"));
        EXPECT_NE(standard_error().find("cannot open the printer " + printer + " (from ZELTRO_PRN): "),
                  std::string::npos)
            << standard_error();
        EXPECT_NE(standard_error().find("add the printer in Windows' settings and use printer:NAME"), std::string::npos)
            << standard_error();
    }
}

// ---- devices, files and named pipes ----

// COM1 and LPT2 as the prefix links them: to a file, and to a FIFO with a reader.
TEST_F(WinePrinters, DeviceNamesReachWhatThePrefixLinksThemTo) {
    const std::string file = dir_.path("com1.out");
    std::fclose(std::fopen(file.c_str(), "w"));
    link_device("com1", file);
    const std::string fifo = dir_.path("lpt2.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    link_device("lpt2", fifo);
    std::future<std::string> from_fifo = std::async(std::launch::async, [&fifo] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        std::string bytes;
        char chunk[4096];
        for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        close(fd);
        return bytes;
    });
    struct Case {
        const char* printer;
        const char* args;
        std::string expected_mark;
    };
    for (const Case& c : {Case{"COM1", "2/C65", "A"}, Case{"lpt2", "3/C66", "B"}}) {
        support::Terminal term(25, 80);
        ASSERT_TRUE(run_to_end(term, {c.args}, {std::string("ZELTRO_PRN=") + c.printer})) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0) << c.printer << "\n" << term.screen_text();
        EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
    }
    EXPECT_EQ(support::read_file(file), repeat("A\r\n", 2));
    EXPECT_EQ(from_fifo.get(), repeat("B\r\n", 3));
}

TEST_F(WinePrinters, AWindowsFilePathIsCreatedOrEmptied) {
    const std::string file = dir_.path("feed.txt");
    for (const int lines : {5, 2}) { // the second run empties what the first left
        support::Terminal term(25, 80);
        ASSERT_TRUE(run_to_end(term, {std::to_string(lines)}, {"ZELTRO_PRN=" + windows_path(file)}))
            << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
        EXPECT_EQ(support::read_file(file), repeat(".\r\n", lines));
    }
}

// A named pipe whose reader takes a few bytes and then stops: the prompt within the stall
// limit, then Abort ends the run with exit code 1.
TEST_F(WinePrinters, ANamedPipeWhoseReaderStopsGivesThePromptAndAbortEnds) {
    const std::string name = "zeltro-" + std::to_string(getpid());
    const std::string taken = dir_.path("taken");
    const std::string command = std::string(ZELTRO_WINE_RUN) + " " + PIPE_READER_EXE + " " + name + " 30 " + taken;
    FILE* reader = popen(command.c_str(), "r");
    ASSERT_NE(reader, nullptr);
    char ready[16] = {};
    ASSERT_NE(std::fgets(ready, sizeof ready, reader), nullptr);
    support::Terminal term(25, 80);
    start(term, {"500/C67"}, {"ZELTRO_PRN=\\\\.\\pipe\\" + name, "ZELTRO_TEST_STALL_MS=500"});
    ASSERT_TRUE(term.wait_for_text(kPrompt, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    term.send("a");
    const bool ended = term.wait_for_exit(kWineWait);
    std::fclose(std::fopen((taken + ".done").c_str(), "w")); // the reader may go
    EXPECT_EQ(pclose(reader), 0);
    ASSERT_TRUE(ended) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 1);
    EXPECT_TRUE(term.wait_for_text(kStopped, support::Millis(0))) << term.screen_text();
    EXPECT_EQ(support::read_file(taken), repeat("C\r\n", 10));
}

// ---- print queues of a CUPS scheduler ----

// A private CUPS scheduler for the queue tests, started once; CUPS_SERVER names it for
// the test's tools and for Wine's spooler.
class WineQueues : public WinePrinters {
protected:
    static void SetUpTestSuite() {
        socket_ = "/tmp/zeltro-wine-cups-" + std::to_string(getpid()) + ".sock";
        const std::string command = std::string(CUPSD_SCRIPT) + " start " + CUPSD_DIR + " " + socket_;
        started_ = std::system(command.c_str()) == 0;
        setenv("CUPS_SERVER", socket_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        const std::string command = std::string(CUPSD_SCRIPT) + " stop " + CUPSD_DIR + " " + socket_;
        std::system(command.c_str());
    }
    void SetUp() override { ASSERT_TRUE(started_) << "the CUPS scheduler did not start"; }

    // Makes (or moves) the raw queue `queue` onto the listener.
    static void add_queue(const std::string& queue, const support::LoopbackListener& printer) {
        const std::string command = "lpadmin -p " + queue +
                                    " -E -v socket://127.0.0.1:" + std::to_string(printer.port()) +
                                    " -m raw 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The queue and the scheduler for zeltro.exe.
    static std::vector<std::string> queue_settings(const std::string& queue) {
        return {"ZELTRO_PRN=printer:" + queue, "CUPS_SERVER=" + socket_};
    }

    static inline std::string socket_;
    static inline bool started_ = false;
};

TEST_F(WineQueues, ACountedRunBecomesOneRawJob) {
    support::LoopbackListener printer(false);
    add_queue("Office", printer);
    std::future<std::string> received = print_one_connection(printer);
    support::Terminal term(25, 80);
    ASSERT_TRUE(run_to_end(term, {"3/C42"}, queue_settings("Office"))) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
    EXPECT_TRUE(term.wait_for_text("fatto.", support::Millis(0))) << term.screen_text();
    EXPECT_EQ(received.get(), repeat("*\r\n", 3));
}

// In interactive mode each line is handed to the scheduler before the next key is read, so
// that it prints at once.
TEST_F(WineQueues, InteractiveLinesPrintAtOnceAndEscEnds) {
    support::LoopbackListener printer(false);
    add_queue("Office", printer);
    support::Terminal term(25, 80);
    start(term, {"/I/C65"}, queue_settings("Office"));
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    std::string received;
    for (int line = 1; line <= 2; ++line) {
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: " + std::to_string(line))) << term.screen_text();
        ASSERT_TRUE(printer.accept(support::Millis(20000))) << "line " << line << " did not print";
        received += printer.read();
        printer.close();
    }
    EXPECT_EQ(received, repeat("A\r\n", 2));
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit(kWineWait)) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
}

TEST_F(WineQueues, AMissingQueueIsReportedWithTheQueuesThereAre) {
    support::LoopbackListener printer(false);
    add_queue("Office", printer);
    support::Terminal term(25, 80);
    ASSERT_TRUE(run_to_end(term, {"3"}, queue_settings("Nowhere"), true));
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("File not found"));
    const std::string note = standard_error();
    EXPECT_NE(note.find("cannot open the printer printer:Nowhere (from ZELTRO_PRN): no such print queue"),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("printer:Office"), std::string::npos) << note;
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1) << note;
}

// A queue that does not accept jobs: the run never ends in "fatto." and exit code 0.
TEST_F(WineQueues, AQueueThatRejectsJobsIsNoSuccess) {
    support::LoopbackListener printer(false);
    add_queue("Closed", printer);
    ASSERT_EQ(std::system("cupsreject Closed"), 0);
    support::Terminal term(25, 80);
    ASSERT_TRUE(run_to_end(term, {"3"}, queue_settings("Closed"))) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217) << term.screen_text();
    EXPECT_NE(standard_output().find(kReportStart), std::string::npos);
}

// A scheduler that stops answering while a job is handed over: the hand-over is given up
// at the stall limit, and the run does not end in success.
TEST_F(WineQueues, ASchedulerThatStopsAnsweringIsNoSuccess) {
    support::LoopbackListener printer(false);
    add_queue("Office", printer);
    pid_t scheduler = 0;
    std::ifstream(std::string(CUPSD_DIR) + "/cupsd.pid") >> scheduler;
    ASSERT_GT(scheduler, 0);
    support::Terminal term(25, 80);
    std::vector<std::string> settings = queue_settings("Office");
    settings.push_back("ZELTRO_TEST_STALL_MS=3000");
    start(term, {"/I"}, settings);
    ASSERT_TRUE(term.wait_for_text(kInvio, kWineWait)) << term.screen_text();
    term.wait_for_quiet();
    ASSERT_EQ(kill(scheduler, SIGSTOP), 0);
    term.send("\r");
    term.wait_for_text("Righe avanzate: 1");
    term.wait_for_quiet(support::Millis(2000));
    term.send("\x1b");
    const bool ended = term.wait_for_exit(kWineWait);
    kill(scheduler, SIGCONT);
    ASSERT_TRUE(ended) << term.screen_text() << "\nstdout: " << standard_output();
    EXPECT_EQ(term.exit_code(), 217) << term.screen_text();
    EXPECT_NE(standard_output().find(kReportStart), std::string::npos);
}

} // namespace
