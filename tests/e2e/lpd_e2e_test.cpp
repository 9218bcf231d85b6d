// LPD print servers (lpd://HOST[:PORT]/QUEUE) against the tests' own server
// (support/lpd_server.h): the job's bytes, a job per line in interactive use, and servers that
// refuse the data file, close after it or never answer. Each case compares the lines the
// terminal counted with the lines in the jobs the server accepted.
#include <gtest/gtest.h>

#include <support/lpd_server.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <unistd.h>

namespace {

using expected::repeat;
using Behaviour = support::LpdServer::Behaviour;
const std::string kPrompt = "Annulla, Riprova  [A,R]";
const std::string kReport = "An unhandled exception occurred at 0x00000000 :\nDisk Full\n  $00000000\n\n";

class LpdE2E : public ::testing::Test {
protected:
    void start(support::Terminal& term, const std::vector<std::string>& args, const std::string& printer,
               const char* binary = ZELTRO_TEST_PRINTERS_BINARY) {
        support::SpawnOptions options;
        options.program = binary;
        options.args = args;
        options.env = {"ZELTRO_PRN=" + printer, "ZELTRO_TEST_STALL_MS=300", "ZELTRO_TEST_CONNECT_MS=300", "USER=ann"};
        options.stdout_path = dir_.path("stdout");
        options.stderr_path = dir_.path("stderr");
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }
    std::string standard_output() const { return support::read_file(dir_.path("stdout")); }
    std::string standard_error() const { return support::read_file(dir_.path("stderr")); }

    support::TempDir dir_{"lpd_e2e"};
};

std::string host_name() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The job number in a file name (dfA123host), -1 when there is none.
int job_number(const std::string& command) {
    const std::size_t at = command.find("fA");
    return at == std::string::npos ? -1 : std::stoi(command.substr(at + 2, 3));
}

// A counted run is one job: the queue, the control file with the host, the user, the job's
// name and the data file printed literally, then the data file with exactly the lines fed.
TEST_F(LpdE2E, ACountedRunIsOneJob) {
    support::LpdServer server;
    ASSERT_TRUE(server.ok());
    support::Terminal term(25, 80);
    start(term, {"300/C0"}, server.uri("text"), ZELTRO_BINARY);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(term.row(0), "fatto.");
    const std::vector<support::LpdServer::Job> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 1U);
    const support::LpdServer::Job& job = jobs[0];
    EXPECT_TRUE(job.accepted);
    EXPECT_EQ(job.queue, "text");
    EXPECT_EQ(job.data, repeat(std::string("\0\r\n", 3), 300));
    const int number = job_number(job.data_command);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    const std::string host = host_name().substr(0, 31);
    const std::string data_file = "dfA" + std::string(digits) + host;
    EXPECT_EQ(job.data_command, "\3"
                                "900 " +
                                    data_file + "\n");
    EXPECT_EQ(job.control_command,
              "\2" + std::to_string(job.control.size()) + " cfA" + std::string(digits) + host + "\n");
    EXPECT_EQ(job.control, "H" + host + "\nPann\nJzeltro\nl" + data_file + "\nU" + data_file + "\nN" + "zeltro\n");
}

// In interactive use each Enter's line is a job of its own, sent before the next key is read;
// Esc at once sends no job.
TEST_F(LpdE2E, InteractiveLinesAreAJobEach) {
    support::LpdServer server;
    ASSERT_TRUE(server.ok());
    support::Terminal term(25, 80);
    start(term, {"/I/C42"}, server.uri("text"));
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    for (std::size_t line = 1; line <= 3; ++line) {
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: " + std::to_string(line))) << term.screen_text();
        ASSERT_TRUE(server.wait_for_jobs(line)) << "line " << line << " did not print";
    }
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    const std::vector<support::LpdServer::Job> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 3U);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(jobs[i].accepted);
        EXPECT_EQ(jobs[i].data, "*\r\n");
        if (i > 0) {
            EXPECT_EQ(job_number(jobs[i].data_command), (job_number(jobs[i - 1].data_command) + 1) % 1000);
        }
    }

    support::LpdServer idle;
    support::Terminal quick(25, 80);
    start(quick, {"/I"}, idle.uri("text"));
    ASSERT_TRUE(quick.wait_for_text("Righe avanzate: 0")) << quick.screen_text();
    quick.send("\x1b");
    ASSERT_TRUE(quick.wait_for_exit()) << quick.screen_text();
    EXPECT_EQ(quick.exit_code(), 0);
    EXPECT_TRUE(idle.jobs().empty()) << "an empty job was sent";
}

// A job the server does not take (it refuses the data file, closes the connection after it,
// never answers, or refuses the queue): the next line is refused with the prompt, and the
// line after Retry goes out with the lost one in a new job, once. The counter and the
// accepted jobs hold the same lines.
TEST_F(LpdE2E, AJobNotTakenGivesThePromptAndRetrySendsItOnce) {
    const Behaviour behaviours[] = {Behaviour::refuse_data_file, Behaviour::close_after_data_file,
                                    Behaviour::never_answer, Behaviour::refuse_queue};
    for (Behaviour behaviour : behaviours) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        support::LpdServer server({behaviour});
        ASSERT_TRUE(server.ok());
        support::Terminal term(25, 80);
        start(term, {"/I/C66"}, server.uri("text"));
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
        ASSERT_TRUE(server.wait_for_jobs(1));
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
        term.send("r");
        ASSERT_TRUE(term.wait_until([&] {
            return term.screen_text().rfind("Righe avanzate: 1") > term.screen_text().find(kPrompt);
        })) << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
        ASSERT_TRUE(server.wait_for_jobs(2));
        term.send("\x1b");
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        const std::vector<support::LpdServer::Job> jobs = server.jobs();
        ASSERT_EQ(jobs.size(), 2U);
        EXPECT_FALSE(jobs[0].accepted);
        EXPECT_TRUE(jobs[1].accepted);
        EXPECT_EQ(server.printed(), repeat("B\r\n", 2)); // counted 2, received 2
    }
}

// A counted run whose job the server does not take: the lines were never printed, so the
// run ends with the report, 217 and the reason, not "fatto.".
TEST_F(LpdE2E, ACountedRunTheServerDoesNotTakeEndsWith217) {
    struct Case {
        Behaviour behaviour;
        std::string reason;
    };
    const Case cases[] = {
        {Behaviour::refuse_queue, "the print server refused the queue (answer 1)"},
        {Behaviour::refuse_data_file, "the print server refused the data file (answer 1)"},
        {Behaviour::close_after_data_file, "the print server closed the connection before it took the data file"},
        {Behaviour::never_answer, "the print server did not answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        support::LpdServer server({c.behaviour});
        ASSERT_TRUE(server.ok());
        support::Terminal term(25, 80);
        start(term, {"3"}, server.uri("text"));
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(), kReport);
        EXPECT_EQ(standard_error(),
                  "zeltro: not every line fed reached the printer " + server.uri("text") + ": " + c.reason + "\n");
        EXPECT_EQ(server.printed(), ""); // counted 3 (not confirmed), received 0
    }
}

// A server that is not there: the report at start-up, as for a raw network printer; a name
// without its queue is no printer name.
TEST_F(LpdE2E, AServerThatCannotBeReachedOrNoQueue) {
    std::string gone;
    {
        support::LpdServer closed;
        gone = closed.uri("text");
    }
    struct Case {
        std::string printer, message, reason;
    };
    const Case cases[] = {
        {gone, "Unknown Run-Time error : 152", "Connection refused; switch the printer on"},
        {"lpd://127.0.0.1", "Invalid filename", "not a printer name of the form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        support::Terminal term(25, 80);
        start(term, {"3"}, c.printer);
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(),
                  "An unhandled exception occurred at 0x00000000 :\n" + c.message + "\n" + "  $00000000\n\n");
        EXPECT_NE(standard_error().find(c.reason), std::string::npos) << standard_error();
    }
}

} // namespace
