// CUPS queues as printers (cups:QUEUE): zeltro sends its lines as raw jobs to a private
// CUPS scheduler, whose raw queue hands each job to a TCP listener of the test. The
// scheduler is started before these tests and stopped after them (cupsd.sh); CUPS_SERVER
// names its socket. Some cases stop, kill and relaunch it; each compares the bytes the
// printer received with what the terminal and the exit code said.
#include <gtest/gtest.h>

#include <support/loopback_listener.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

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

    // zeltro_test_printers: stall and connect limits of `limit_ms`.
    void start_test_build(support::Terminal& term, const std::vector<std::string>& args, std::vector<std::string> env,
                          int limit_ms) {
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = args;
        env.push_back("ZELTRO_TEST_STALL_MS=" + std::to_string(limit_ms));
        env.push_back("ZELTRO_TEST_CONNECT_MS=" + std::to_string(limit_ms));
        options.env = std::move(env);
        options.stdout_path = dir_.path("stdout");
        options.stderr_path = dir_.path("stderr");
        ASSERT_TRUE(term.spawn(options)) << term.error();
    }

    std::string standard_output() const { return support::read_file(dir_.path("stdout")); }
    std::string standard_error() const { return support::read_file(dir_.path("stderr")); }

    // Counted runs with the printer setting given, the mark 0 and past the buffer among them:
    // each is one job with exactly its lines.
    void expect_one_job_per_counted_run(const std::string& setting, support::LoopbackListener& printer);
    // After a lost job of a counted run of `count` lines on the disabled queue.
    void expect_every_line_once_after_retries(support::Terminal& term, struct TestQueue& queue, int count);
    // The end of a counted run of `count` lines after `prompts` prompts: the printer has every
    // line once and the run said "fatto.", or the run ended with the report and 217.
    void expect_the_count_or_no_success(support::Terminal& term, support::LoopbackListener& printer, int count,
                                        std::size_t prompts);

    support::TempDir dir_{"cups_e2e"};
};

// A new raw queue on the test scheduler whose device is the listener.
std::string add_queue(const support::LoopbackListener& printer) {
    static std::atomic<int> counter{0};
    const std::string queue = "zeltro_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    const std::string command =
        "lpadmin -p " + queue + " -E -v socket://127.0.0.1:" + std::to_string(printer.port()) + " -m raw 2>/dev/null";
    // A scheduler relaunched a moment ago may still refuse the change: try a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (std::system(command.c_str()) == 0) return queue;
        ::usleep(200000);
    }
    return "";
}

// The scheduler must be there: the tests fail, not skip, when it is not.
TEST_F(CupsE2E, SchedulerIsRunning) {
    const char* server = std::getenv("CUPS_SERVER");
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server, CUPS_TEST_SOCKET);
    EXPECT_EQ(std::system("lpstat -r | grep -q 'is running'"), 0) << "no CUPS scheduler at " << server;
}

// A raw queue of its own whose printer is a listener of the test.
struct TestQueue {
    TestQueue() : name(add_queue(printer)) {}
    bool ok() const { return printer.ok() && !name.empty(); }
    std::string address() const { return "ZELTRO_PRN=cups:" + name; }
    support::LoopbackListener printer;
    std::string name;
};

// Every job the scheduler hands to the listener, joined, until none has come for `quiet`.
// The first job may take `first` to come.
std::string jobs_received(support::LoopbackListener& printer,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(3000),
                          std::chrono::milliseconds first = std::chrono::milliseconds(3000)) {
    std::string received;
    for (auto wait = first; printer.accept(wait); wait = quiet) {
        received += printer.read();
    }
    return received;
}

// The private scheduler's process.
pid_t scheduler_pid() {
    std::ifstream file(std::string(CUPS_SCHEDULER_DIR) + "/cupsd.pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

bool relaunch_scheduler() {
    const std::string command =
        std::string(CUPSD_SCRIPT) + " relaunch " + CUPS_SCHEDULER_DIR + " " + CUPS_TEST_SOCKET + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

// Leaves the scheduler running whatever a case did to it.
struct SchedulerBack {
    ~SchedulerBack() {
        ::kill(scheduler_pid(), SIGCONT);
        if (std::system("lpstat -r 2>/dev/null | grep -q 'is running'") != 0) relaunch_scheduler();
    }
};

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count += 1;
    return count;
}

// A line of the default mark, as the printer receives it.
const std::string kLine = ".\r\n";

struct JobCase {
    const char* what;
    std::vector<std::string> args;
    std::string printed;
};

// A counted run is one job with exactly the lines fed, byte 0 included.
TEST_F(CupsE2E, ACountedRunIsOneJobWithExactlyItsLines) {
    const JobCase cases[] = {
        {"counted", {"5/C65"}, repeat("A\r\n", 5)},
        {"counted, mark 0, past the buffer", {"300/C0"}, repeat(std::string("\0\r\n", 3), 300)},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestQueue queue;
        ASSERT_TRUE(queue.ok());
        support::LoopbackListener& printer = queue.printer;
        support::Terminal term(25, 80);
        start(term, c.args, {queue.address()});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        ASSERT_TRUE(printer.accept(std::chrono::milliseconds(20000))) << "the scheduler sent no job";
        EXPECT_EQ(printer.read(), c.printed);
        EXPECT_FALSE(printer.accept(std::chrono::milliseconds(1000))) << "a second job";
    }
}

// Three Enters in a run started with /I/C42, then Esc: each line reaches the printer as a job
// of its own before the next Enter, and the counter equals the lines printed.
void expect_a_job_per_enter(support::Terminal& term, support::LoopbackListener& printer) {
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    for (int line = 1; line <= 3; ++line) {
        SCOPED_TRACE(line);
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: " + std::to_string(line))) << term.screen_text();
        ASSERT_TRUE(printer.accept(std::chrono::milliseconds(20000))) << "the line did not print";
        EXPECT_EQ(printer.read(), "*\r\n");
    }
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 0);
    EXPECT_EQ(jobs_received(printer, std::chrono::milliseconds(1500)), "");
}

// In interactive mode each Enter's line reaches the printer before the next Enter, and the
// counter equals the lines printed; Esc at once leaves no job behind.
TEST_F(CupsE2E, InteractiveLinesPrintAtEachEnter) {
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    support::Terminal term(25, 80);
    start(term, {"/I/C42"}, {queue.address()});
    expect_a_job_per_enter(term, printer);

    support::Terminal quick(25, 80);
    start(quick, {"/I"}, {queue.address()});
    ASSERT_TRUE(quick.wait_for_text("Righe avanzate: 0")) << quick.screen_text();
    quick.send("\x1b");
    ASSERT_TRUE(quick.wait_for_exit()) << quick.screen_text();
    EXPECT_EQ(quick.exit_code(), 0);
    EXPECT_EQ(jobs_received(printer, std::chrono::milliseconds(1500)), "") << "an empty job was printed";
}

// Stands between zeltro and the scheduler on a socket of its own and, once a given number of
// bytes has passed towards the scheduler, kills it and closes the connections as its death
// does (or only closes them, the scheduler left running; or ends the document there, at a
// line's boundary, as though zeltro had, before it closes them; or only calls `at_cut`): so
// the cut comes in the middle of the job's document, at the same place in every run. Later
// connections reach the relaunched scheduler.
class SchedulerCut {
public:
    enum class Cut { kill, close_only, end_document };

    SchedulerCut(std::string path, std::size_t cut_after, std::function<void()> at_cut = {})
        : path_(std::move(path)), cut_after_(cut_after), at_cut_(std::move(at_cut)) {
        listen();
    }
    SchedulerCut(std::string path, std::size_t cut_after, Cut how)
        : path_(std::move(path)), cut_after_(cut_after), how_(how) {
        listen();
    }

    ~SchedulerCut() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        ::unlink(path_.c_str());
    }
    SchedulerCut(const SchedulerCut&) = delete;
    SchedulerCut& operator=(const SchedulerCut&) = delete;

    bool ok() const { return listener_ >= 0; }
    bool cut() const { return cut_; }

private:
    // Listens on the path and starts passing connections on.
    void listen() {
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = unix_address(path_);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { run(); });
    }

    static sockaddr_un unix_address(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        return address;
    }

    struct Pair {
        int client, scheduler;
    };

    void run() {
        std::vector<Pair> pairs;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.scheduler, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if ((fds[0].revents & POLLIN) != 0) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int scheduler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address = unix_address(CUPS_TEST_SOCKET);
                if (::connect(scheduler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    pairs.push_back({client, scheduler});
                } else {
                    ::close(client);
                    ::close(scheduler);
                }
            }
            const std::size_t polled = (fds.size() - 1) / 2; // a pair accepted just now waits
            for (std::size_t i = 0; i < polled && i < pairs.size(); ++i) {
                const bool up = forward(fds[1 + 2 * i], pairs[i].client, pairs[i].scheduler, true);
                const bool down = forward(fds[2 + 2 * i], pairs[i].scheduler, pairs[i].client, false);
                if (cut_ && !closed_all_ && !at_cut_) {
                    close_all(pairs); // the scheduler's death ends every connection
                    closed_all_ = true;
                    break;
                }
                if (!up || !down) {
                    ::close(pairs[i].client);
                    ::close(pairs[i].scheduler);
                    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        close_all(pairs);
    }

    static void close_all(std::vector<Pair>& pairs) {
        for (const Pair& p : pairs) {
            ::close(p.client);
            ::close(p.scheduler);
        }
        pairs.clear();
    }

    // Moves what one side sent to the other; false when a side closed.
    bool forward(const pollfd& ready, int from, int to, bool towards_scheduler) {
        if (ready.revents == 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0) return false;
        if (towards_scheduler && !cut_) {
            passed_ += static_cast<std::size_t>(n);
            if (passed_ >= cut_after_) {
                cut_ = true;
                if (at_cut_) {
                    at_cut_();
                } else if (how_ == Cut::end_document) {
                    // The bytes up to the start of a line's chunk, then the last chunk.
                    const std::string_view passed(buffer, static_cast<std::size_t>(n));
                    const std::size_t next_line = passed.find("\r\n3\r\n");
                    if (next_line == std::string_view::npos) {
                        cut_ = false;
                    } else {
                        const std::string ended = std::string(passed.substr(0, next_line + 2)) + "0\r\n\r\n";
                        ::send(to, ended.data(), ended.size(), MSG_NOSIGNAL);
                        return true;
                    }
                } else {
                    if (how_ == Cut::kill) ::kill(scheduler_pid(), SIGKILL);
                    return true; // these bytes die with the connection
                }
            }
        }
        return ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
    }

    std::string path_;
    std::size_t cut_after_;
    std::function<void()> at_cut_;
    Cut how_ = Cut::kill;
    std::size_t passed_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    bool closed_all_ = false;
    std::thread thread_;
};

// Answers each prompt with Retry until the run ends; `prompts` counts the prompts answered
// before (the caller may have answered some already). False when the run did not end.
bool retry_until_exit(support::Terminal& term, std::size_t& prompts) {
    return wait_for(
        [&] {
            term.pump(std::chrono::milliseconds(50));
            if (count_of(term.output(), expected::kPrompt) > prompts) {
                prompts += 1;
                term.send("R");
            }
            return term.exited();
        },
        std::chrono::milliseconds(60000));
}

// The scheduler killed in the middle of a counted run's job, then relaunched: the run ends
// with every line on paper exactly once, or it does not claim success. The queue prints
// only once the run has ended, so that a job the scheduler itself was printing when killed
// (and prints again when relaunched) does not count against the command.
// Answers each prompt with Retry until the run ends, then lets the disabled queue print:
// the printer gets the count, each line once, and the run ends with exit code 0.
void CupsE2E::expect_every_line_once_after_retries(support::Terminal& term, TestQueue& queue, int count) {
    support::LoopbackListener& printer = queue.printer;
    std::size_t prompts = 0;
    ASSERT_TRUE(retry_until_exit(term, prompts)) << term.screen_text();
    ASSERT_EQ(std::system(("cupsenable " + queue.name).c_str()), 0);
    const std::string received =
        jobs_received(printer, std::chrono::milliseconds(3000), std::chrono::milliseconds(20000));
    const std::size_t lines = received.size() / kLine.size();
    RecordProperty("lines_counted", count);
    RecordProperty("lines_received", static_cast<int>(lines));
    RecordProperty("prompts", static_cast<int>(prompts));
    EXPECT_GE(prompts, 1U) << "the lost job went unnoticed";
    EXPECT_EQ(lines, static_cast<std::size_t>(count)) << "exit code " << term.exit_code() << standard_error();
    EXPECT_TRUE(received == repeat(kLine, lines)) << "not whole lines";
    EXPECT_EQ(term.exit_code(), 0) << standard_output() << standard_error();
}

TEST_F(CupsE2E, SchedulerKilledAndRelaunchedMidJob) {
    SchedulerBack back;
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    ASSERT_EQ(std::system(("cupsdisable " + queue.name).c_str()), 0);
    const int count = 32767;
    const std::size_t cut_after = 50000; // about 5,000 lines in: each line goes as a chunk of its own
    SchedulerCut cut(std::string(CUPS_TEST_SOCKET) + ".cut", cut_after);
    ASSERT_TRUE(cut.ok());
    support::Terminal term(25, 80);
    start_test_build(term, {std::to_string(count)},
                     {queue.address(), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET) + ".cut"}, 5000);
    ASSERT_TRUE(wait_for([&] { return cut.cut(); }, std::chrono::milliseconds(20000))) << "the job never got so far";
    ASSERT_TRUE(relaunch_scheduler());
    expect_every_line_once_after_retries(term, queue, count);
}

// A counted run that ends with "fatto." and exit code 0 printed every line once; one that
// cannot tell ends with the report and 217. Either way the lines counted and received are
// recorded.
void CupsE2E::expect_the_count_or_no_success(support::Terminal& term, support::LoopbackListener& printer, int count,
                                             std::size_t prompts) {
    const std::string received =
        jobs_received(printer, std::chrono::milliseconds(3000), std::chrono::milliseconds(20000));
    const std::size_t lines = received.size() / kLine.size();
    const bool success = term.exit_code() == 0 && term.output().find("fatto.") != std::string::npos;
    RecordProperty("lines_counted", count);
    RecordProperty("lines_received", static_cast<int>(lines));
    RecordProperty("prompts", static_cast<int>(prompts));
    RecordProperty("exit_code", term.exit_code());
    std::printf("lines counted %d, received %zu, prompts %zu, exit code %d\n", count, lines, prompts, term.exit_code());
    if (success) {
        EXPECT_EQ(lines, static_cast<std::size_t>(count)) << "\"fatto.\" with lines printed twice or missing";
        EXPECT_TRUE(received == repeat(kLine, lines)) << "not whole lines";
    } else {
        EXPECT_EQ(term.exit_code(), 217) << standard_error();
        EXPECT_EQ(standard_output(), report("Disk Full"));
    }
}

// The scheduler stopped for longer than the stall bound in the middle of a counted run's job:
// the line is refused, and once the scheduler goes on again, Retry (at once, or a while
// after, when the scheduler has had time to act on what it holds) ends with every line
// printed once, or without claiming success. Never "fatto." with lines twice.
TEST_F(CupsE2E, SchedulerStoppedPastTheBoundMidJob) {
    SchedulerBack back;
    struct Case {
        const char* what;
        std::chrono::milliseconds retry_after;
    };
    const Case cases[] = {
        {"Retry as the scheduler goes on", std::chrono::milliseconds(0)},
        {"Retry 3 s after the scheduler goes on", std::chrono::milliseconds(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestQueue queue;
        ASSERT_TRUE(queue.ok());
        const int count = 32767;
        SchedulerCut cut(std::string(CUPS_TEST_SOCKET) + ".cut", 50000, [] { ::kill(scheduler_pid(), SIGSTOP); });
        ASSERT_TRUE(cut.ok());
        support::Terminal term(25, 80);
        start_test_build(term, {std::to_string(count)},
                         {queue.address(), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET) + ".cut"}, 1000);
        ASSERT_TRUE(term.wait_for_text("Annulla, Riprova  [A,R]", std::chrono::milliseconds(20000)))
            << term.screen_text();
        ASSERT_EQ(::kill(scheduler_pid(), SIGCONT), 0);
        term.pump(c.retry_after);
        term.send("R");
        std::size_t prompts = 1;
        ASSERT_TRUE(retry_until_exit(term, prompts)) << term.screen_text();
        expect_the_count_or_no_success(term, queue.printer, count, prompts);
    }
}

// The connection to a scheduler that goes on cut in the middle of a counted run's document:
// the scheduler keeps the job waiting for the rest, or takes the cut document for the whole
// and prints it (as it may when it reads the end of the connection where a line would
// start). Retry asks what became of the job: one that prints nothing is canceled and its
// lines go into the new job, which prints the count; one that printed a part ends the run
// with the report and 217, as no count of its lines can be had.
TEST_F(CupsE2E, ConnectionToTheSchedulerCutMidJob) {
    struct Case {
        const char* what;
        SchedulerCut::Cut how;
        bool printed_in_part;
    };
    const Case cases[] = {
        {"the job waits for the rest", SchedulerCut::Cut::close_only, false},
        {"the cut document prints", SchedulerCut::Cut::end_document, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestQueue queue;
        ASSERT_TRUE(queue.ok());
        const int count = 32767;
        SchedulerCut cut(std::string(CUPS_TEST_SOCKET) + ".cut", 50000, c.how);
        ASSERT_TRUE(cut.ok());
        support::Terminal term(25, 80);
        start_test_build(term, {std::to_string(count)},
                         {queue.address(), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET) + ".cut"}, 1000);
        std::size_t prompts = 0;
        ASSERT_TRUE(retry_until_exit(term, prompts)) << term.screen_text();
        EXPECT_TRUE(cut.cut());
        EXPECT_EQ(prompts, 1U);
        expect_the_count_or_no_success(term, queue.printer, count, prompts);
        EXPECT_EQ(term.exit_code(), c.printed_in_part ? 217 : 0);
        if (c.printed_in_part) {
            EXPECT_NE(standard_error().find("may have printed a part of the lost job"), std::string::npos)
                << standard_error();
        }
    }
}

// An administrator cancels the job of a counted run in the middle of its document: the next
// line is refused (the prompt), and Retry starts a new job with every line the canceled one
// held, which printed nothing. The printer gets the count once, or the run does not claim
// success.
TEST_F(CupsE2E, AnAdministratorsCancelIsARefusedLine) {
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    const int count = 32767;
    support::Terminal term(25, 80);
    const std::string cancel = "cancel -a " + queue.name;
    std::atomic<bool> canceled{false};
    // zeltro is held while the job is canceled and a little after, so that it notices before
    // its document ends.
    SchedulerCut cut(std::string(CUPS_TEST_SOCKET) + ".cut", 50000, [&] {
        ::kill(term.pid(), SIGSTOP);
        canceled = std::system(cancel.c_str()) == 0;
        ::usleep(300000);
        ::kill(term.pid(), SIGCONT);
    });
    ASSERT_TRUE(cut.ok());
    start_test_build(term, {std::to_string(count)},
                     {queue.address(), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET) + ".cut"}, 1000);
    std::size_t prompts = 0;
    ASSERT_TRUE(retry_until_exit(term, prompts)) << term.screen_text();
    EXPECT_TRUE(canceled) << "the job was not canceled";
    EXPECT_GE(prompts, 1U) << "the cancel went unnoticed";
    expect_the_count_or_no_success(term, queue.printer, count, prompts);
}

// In interactive use on a queue that holds its jobs, an administrator cancels the job of a
// line whose end the scheduler had already confirmed, before it printed. Noticed at the next
// line, that is a refused line (the prompt); after Retry the line fed again goes into a new
// job together with the canceled one: the counter equals the lines printed once the queue
// prints. Noticed only at the end (Esc), nothing can be sent any more: the report and 217.
TEST_F(CupsE2E, AnAdministratorsCancelOfAConfirmedJob) {
    for (const bool at_a_line : {true, false}) {
        SCOPED_TRACE(at_a_line ? "noticed at the next line" : "noticed at the end");
        TestQueue queue;
        ASSERT_TRUE(queue.ok());
        ASSERT_EQ(std::system(("cupsdisable " + queue.name).c_str()), 0);
        support::Terminal term(25, 80);
        start_test_build(term, {"/I"}, {queue.address()}, 1000);
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
        ASSERT_EQ(std::system(("cancel -a " + queue.name).c_str()), 0);
        int counted = 1;
        if (at_a_line) {
            term.send("\r");
            ASSERT_TRUE(term.wait_for_text("Annulla, Riprova  [A,R]")) << term.screen_text();
            const std::size_t shown = count_of(term.output(), "Righe avanzate: ");
            term.send("r");
            ASSERT_TRUE(term.wait_until([&] { return count_of(term.output(), "Righe avanzate: ") > shown; }))
                << term.screen_text();
            term.send("\r");
            ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
            counted = 2;
        }
        term.send("\x1b");
        ASSERT_TRUE(term.wait_for_exit(std::chrono::milliseconds(20000))) << term.screen_text();
        ASSERT_EQ(std::system(("cupsenable " + queue.name).c_str()), 0);
        const std::string received = jobs_received(queue.printer, std::chrono::milliseconds(1500));
        RecordProperty("lines_counted", counted);
        RecordProperty("lines_received", static_cast<int>(received.size() / kLine.size()));
        std::printf("lines counted %d, received %zu, exit code %d\n", counted, received.size() / kLine.size(),
                    term.exit_code());
        if (at_a_line) {
            EXPECT_EQ(received, repeat(kLine, 2));
            EXPECT_EQ(term.exit_code(), 0) << standard_error();
        } else {
            EXPECT_EQ(received, "");
            EXPECT_EQ(term.exit_code(), 217);
            EXPECT_EQ(standard_output(), report("Disk Full"));
            EXPECT_NE(standard_error().find("though it had confirmed the job's lines"), std::string::npos)
                << standard_error();
        }
    }
}

// The scheduler stopped while the line of an interactive run waits for its job's end: the
// run does not claim success. (The whole document had reached the scheduler, so the line
// may still print once it goes on: never more than the line counted.)
TEST_F(CupsE2E, SchedulerStoppedAtTheEndOfTheJob) {
    SchedulerBack back;
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    support::Terminal term(25, 80);
    start_test_build(term, {"/I"}, {queue.address()}, 1000);
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
    ASSERT_EQ(::kill(scheduler_pid(), SIGSTOP), 0);
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
    term.pump(std::chrono::milliseconds(1500)); // the job's end is not confirmed meanwhile
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_exit(std::chrono::milliseconds(20000))) << term.screen_text();
    ::kill(scheduler_pid(), SIGCONT);
    const std::string received = jobs_received(printer);
    RecordProperty("lines_counted", 1);
    RecordProperty("lines_received", static_cast<int>(received.size() / kLine.size()));
    EXPECT_TRUE(received.empty() || received == kLine) << received;
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("Disk Full"));
}

// SIGTERM, Ctrl+C and SIGHUP end the job with the lines fed, restore the terminal and end
// the process by the same signal: in interactive mode after two lines, and in the middle of
// a counted run (whole lines only, as many as were fed).
TEST_F(CupsE2E, SignalsEndTheJobWithTheLinesFed) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TestQueue queue;
        ASSERT_TRUE(queue.ok());
        support::LoopbackListener& printer = queue.printer;
        support::Terminal term(25, 80);
        start(term, {"/I"}, {queue.address()});
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
        term.send("\r\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
        term.signal(signal_number);
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.term_signal(), signal_number);
        EXPECT_EQ(term.modes().c_lflag, term.modes_at_spawn().c_lflag);
        EXPECT_EQ(jobs_received(printer), repeat(kLine, 2));
    }

    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    support::Terminal term(25, 80);
    SchedulerCut cut(std::string(CUPS_TEST_SOCKET) + ".cut", 50000, [&term] { ::kill(term.pid(), SIGTERM); });
    ASSERT_TRUE(cut.ok());
    start(term, {"32767"}, {queue.address(), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET) + ".cut"});
    ASSERT_TRUE(term.wait_for_exit(std::chrono::milliseconds(30000))) << term.screen_text();
    EXPECT_TRUE(cut.cut());
    EXPECT_EQ(term.term_signal(), SIGTERM);
    const std::string received = jobs_received(printer);
    const std::size_t lines = received.size() / kLine.size();
    RecordProperty("counted_run_lines_received_before_sigterm", static_cast<int>(lines));
    EXPECT_GT(lines, 0U);
    EXPECT_LT(lines, 32767U) << "the signal came after the run";
    EXPECT_TRUE(received == repeat(kLine, lines)) << "not whole lines";
}

// A queue that does not exist, a queue that refuses jobs, and a scheduler that is not
// there: the report at start-up, and the note says which and why.
TEST_F(CupsE2E, QueuesThatCannotTakeAJob) {
    support::LoopbackListener printer;
    ASSERT_TRUE(printer.ok());
    const std::string rejecting = add_queue(printer);
    ASSERT_FALSE(rejecting.empty());
    ASSERT_EQ(std::system(("cupsreject " + rejecting).c_str()), 0);
    ASSERT_EQ(std::system(("lpadmin -d " + rejecting + " >/dev/null").c_str()), 0);

    struct Case {
        std::string queue, server, message, reason;
    };
    const Case cases[] = {
        {"no_such_queue", CUPS_TEST_SOCKET, "File not found",
         "no such CUPS queue; the scheduler has: " + rejecting + " (default)"},
        {rejecting, CUPS_TEST_SOCKET, "Unknown Run-Time error : 152", "is not accepting jobs"},
        {"any", "/nonexistent/cups.sock", "Unknown Run-Time error : 152", "start CUPS or check CUPS_SERVER"},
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

// On a machine without libcups the command starts all the same, and a queue reports that
// the form is not available and what to install.
TEST_F(CupsE2E, WithoutLibcupsTheFormSaysItIsNotAvailable) {
    support::Terminal term(25, 80);
    start_test_build(term, {"3"}, {"ZELTRO_PRN=cups:queue", "ZELTRO_TEST_LIBCUPS=libcups-not-here.so.2"}, 1000);
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(standard_output(), report("Invalid filename"));
    EXPECT_NE(standard_error().find("libcups is not installed"), std::string::npos) << standard_error();
    EXPECT_NE(standard_error().find("install libcups2"), std::string::npos) << standard_error();
}

void CupsE2E::expect_one_job_per_counted_run(const std::string& setting, support::LoopbackListener& printer) {
    const JobCase cases[] = {
        {"counted", {"5/C65"}, repeat("A\r\n", 5)},
        {"counted, mark 0, past the buffer", {"300/C0"}, repeat(std::string("\0\r\n", 3), 300)},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.what);
        support::Terminal term(25, 80);
        start(term, c.args, {setting});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0) << standard_error();
        ASSERT_TRUE(printer.accept(std::chrono::milliseconds(20000))) << "the scheduler sent no job";
        EXPECT_EQ(printer.read(), c.printed);
        EXPECT_FALSE(printer.accept(std::chrono::milliseconds(1000))) << "a second job";
    }
}

// ---- LPD: cups-lpd in front of the scheduler --------------------------------------------

// cups-lpd, the scheduler's LPD front, run for each connection on a loopback port as inetd
// runs it (the connection as its standard input and output), submitting to the test
// scheduler.
class CupsLpd {
public:
    CupsLpd() {
        if (!listener_.ok() || ::access(kProgram, X_OK) != 0) return;
        thread_ = std::thread([this] { run(); });
        ok_ = true;
    }
    ~CupsLpd() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    CupsLpd(const CupsLpd&) = delete;
    CupsLpd& operator=(const CupsLpd&) = delete;

    bool ok() const { return ok_; }
    std::string address(const std::string& queue) const {
        return "ZELTRO_PRN=lpd://127.0.0.1:" + std::to_string(listener_.port()) + "/" + queue;
    }

private:
    static constexpr const char* kProgram = "/usr/lib/cups/daemon/cups-lpd";

    void run() {
        while (!stop_) {
            if (!listener_.accept(std::chrono::milliseconds(50))) continue;
            const int connection = listener_.release();
            const pid_t child = ::fork();
            if (child == 0) {
                // Only the connection goes with it: not the test's terminals.
                ::dup2(connection, 0);
                ::dup2(connection, 1);
                ::close_range(3, ~0U, 0);
                ::execle(kProgram, "cups-lpd", static_cast<char*>(nullptr), child_environment_.data());
                ::_exit(127);
            }
            ::close(connection);
            if (child > 0) children_.push_back(child);
        }
        for (pid_t child : children_) ::waitpid(child, nullptr, 0);
    }

    // Made before the fork: a child of a process with threads may only exec.
    std::string server_ = std::string("CUPS_SERVER=") + CUPS_TEST_SOCKET;
    std::array<char*, 2> child_environment_ = {server_.data(), nullptr};
    support::LoopbackListener listener_;
    std::vector<pid_t> children_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    bool ok_ = false;
};

// A counted run through cups-lpd is one job with exactly its lines; in interactive use each
// line is a job that prints before the next Enter.
TEST_F(CupsE2E, LpdJobsThroughCupsLpd) {
    CupsLpd lpd;
    if (!lpd.ok()) GTEST_SKIP() << "cups-lpd is not installed";
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    expect_one_job_per_counted_run(lpd.address(queue.name), printer);

    support::Terminal term(25, 80);
    start(term, {"/I/C42"}, {lpd.address(queue.name)});
    expect_a_job_per_enter(term, printer);
}

// A queue that refuses jobs, and a scheduler killed between two lines: cups-lpd refuses the
// job, the next line gives the prompt, and once the queue takes jobs again the line after
// Retry prints with the lost one. The counter and the printer hold the same lines.
TEST_F(CupsE2E, LpdJobsCupsCannotTakeGiveThePrompt) {
    CupsLpd lpd;
    if (!lpd.ok()) GTEST_SKIP() << "cups-lpd is not installed";
    SchedulerBack back;
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    const std::string reject = "cupsreject " + queue.name;
    const std::string accept = "cupsaccept " + queue.name;
    struct Case {
        const char* what;
        std::function<bool()> break_it, mend_it;
    };
    const Case cases[] = {
        {"queue rejecting jobs", [&] { return std::system(reject.c_str()) == 0; },
         [&] { return std::system(accept.c_str()) == 0; }},
        {"scheduler killed", [] { return ::kill(scheduler_pid(), SIGKILL) == 0; }, [] { return relaunch_scheduler(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::Terminal term(25, 80);
        start_test_build(term, {"/I"}, {lpd.address(queue.name), "CUPS_SERVER=" + std::string(CUPS_TEST_SOCKET)}, 3000);
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 0")) << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 1")) << term.screen_text();
        ASSERT_TRUE(printer.accept(std::chrono::milliseconds(20000))) << "the first line did not print";
        EXPECT_EQ(printer.read(), kLine);
        printer.close();
        // The scheduler has written the job down as done: a relaunched one does not print it again.
        const std::string pending = "test -z \"$(lpstat -o " + queue.name + ")\"";
        ASSERT_TRUE(wait_for([&] { return std::system(pending.c_str()) == 0; }, std::chrono::milliseconds(10000)));
        ASSERT_TRUE(c.break_it());
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 2")) << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Annulla, Riprova  [A,R]")) << term.screen_text();
        ASSERT_TRUE(c.mend_it());
        term.send("r");
        ASSERT_TRUE(term.wait_until([&] { return count_of(term.screen_text(), "Righe avanzate: 2") == 2; }))
            << term.screen_text();
        term.send("\r");
        ASSERT_TRUE(term.wait_for_text("Righe avanzate: 3")) << term.screen_text();
        term.send("\x1b");
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 0);
        EXPECT_EQ(jobs_received(printer, std::chrono::milliseconds(1500), std::chrono::milliseconds(20000)),
                  repeat(kLine, 2)); // counted 3: the first line and the two of the job after Retry
    }
}

// ---- IPP: the scheduler's own IPP endpoint ----------------------------------------------

// The queue as an IPP printer at the scheduler's loopback port.
std::string ipp_address(const std::string& queue) {
    return "ZELTRO_PRN=ipp://127.0.0.1:" + std::to_string(CUPS_TEST_PORT) + "/printers/" + queue;
}

// A counted run is one job with exactly its lines; in interactive use each line is a job.
TEST_F(CupsE2E, IppJobsToTheSchedulersEndpoint) {
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    support::LoopbackListener& printer = queue.printer;
    expect_one_job_per_counted_run(ipp_address(queue.name), printer);
    support::Terminal term(25, 80);
    start(term, {"/I/C42"}, {ipp_address(queue.name)});
    expect_a_job_per_enter(term, printer);
}

// A queue that rejects jobs, one that does not exist and a port where nothing answers: the
// report and 217 at start-up, with the reason on standard error.
TEST_F(CupsE2E, IppPrintersThatCannotTakeAJob) {
    support::LoopbackListener printer;
    ASSERT_TRUE(printer.ok());
    const std::string rejecting = add_queue(printer);
    ASSERT_FALSE(rejecting.empty());
    ASSERT_EQ(std::system(("cupsreject " + rejecting).c_str()), 0);
    std::string nothing_there;
    {
        support::LoopbackListener gone;
        nothing_there = "ZELTRO_PRN=ipp://127.0.0.1:" + std::to_string(gone.port()) + "/ipp/print";
    }
    struct Case {
        std::string printer, message, reason;
    };
    const Case cases[] = {
        {ipp_address(rejecting), "Unknown Run-Time error : 152", "not accepting jobs"},
        {ipp_address("no_such_queue"), "File not found", "check the queue's name"},
        {nothing_there, "Unknown Run-Time error : 152", "cannot reach the printer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        support::Terminal term(25, 80);
        start(term, {"3"}, {c.printer});
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        EXPECT_EQ(term.exit_code(), 217);
        EXPECT_EQ(standard_output(), report(c.message));
        EXPECT_EQ(standard_error().rfind("zeltro: cannot open the printer ipp://", 0), 0U) << standard_error();
        EXPECT_NE(standard_error().find(c.reason), std::string::npos) << standard_error();
    }
}

// The scheduler killed while a counted run's job is on its way to its IPP endpoint, and
// started again: each line refused meanwhile gives the prompt, Retry starts a new job with
// every line of the lost one, and the printer gets the count, each line once.
TEST_F(CupsE2E, IppSchedulerKilledAndRelaunchedMidJob) {
    SchedulerBack back;
    TestQueue queue;
    ASSERT_TRUE(queue.ok());
    ASSERT_EQ(std::system(("cupsdisable " + queue.name).c_str()), 0);
    const int count = 32767;
    support::Terminal term(25, 80);
    start_test_build(term, {std::to_string(count)}, {ipp_address(queue.name)}, 5000);
    const std::string job_there = "test -n \"$(lpstat -o " + queue.name + " 2>/dev/null)\"";
    ASSERT_TRUE(wait_for([&] { return std::system(job_there.c_str()) == 0; }, std::chrono::milliseconds(20000)));
    ASSERT_EQ(::kill(scheduler_pid(), SIGKILL), 0);
    ASSERT_TRUE(relaunch_scheduler());
    expect_every_line_once_after_retries(term, queue, count);
}

} // namespace
