// Network printers that close, reset or talk back, played by loopback listeners: whatever
// they do, either every line the command counted reaches the printer exactly once, or the
// command does not report success. What a printer acknowledged and then threw away itself
// (bytes in its receive queue when it closes) is the one loss no sender can know of; the
// listeners measure it, and the tests allow exactly that much. (A printer that shut its
// sending side and closes with bytes unread only once the command's own end has reached it
// resets nothing: its system has already ended the connection. The cases here close while
// the command still waits for acknowledgements, where the reset shows.)
#include <gtest/gtest.h>

#include <support/loopback_listener.h>
#include <support/temp_dir.h>
#include <support/terminal.h>

#include "../command/expected_texts.h"

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using expected::repeat;
const std::string kPrompt = "Annulla, Riprova  [A,R]";
const std::string kCounter = "Righe avanzate: ";
constexpr int kSmallReceiveBuffer = 4096;

// How the printer treats one connection.
struct Behaviour {
    enum Kind {
        read_all,
        close_at_once,
        read_then_close,
        read_then_reset,
        never_read,
        half_close_then_read_all, // shuts its sending side after reads_first bytes, then reads on
        half_close_then_close,    // after reads_first bytes takes what waits, shuts its sending side, closes after busy
    } kind = read_all;
    std::string says_first;                  // bytes the printer sends on connect (a status report)
    std::size_t reads_first = 0;             // read_then_*: bytes read before the close or reset
    std::chrono::milliseconds busy{};        // read_then_reset, never_read: time it then reads nothing
    std::size_t chunk = 65536;               // read_all: bytes per read
    std::chrono::milliseconds pace{};        // read_all: pause after each read
    std::chrono::milliseconds patience{200}; // read_all: longest wait of a read for its chunk
};

Behaviour reads_all(std::string says_first = {}, std::size_t chunk = 65536,
                    std::chrono::milliseconds pace = std::chrono::milliseconds(0)) {
    Behaviour b;
    b.says_first = std::move(says_first);
    b.chunk = chunk;
    b.pace = pace;
    return b;
}

// Reads nothing for `busy` (or until stopped), then closes.
Behaviour never_reads(std::chrono::milliseconds busy) {
    Behaviour b;
    b.kind = Behaviour::never_read;
    b.busy = busy;
    return b;
}

Behaviour closes_at_once() {
    Behaviour b;
    b.kind = Behaviour::close_at_once;
    return b;
}

Behaviour reads_then(Behaviour::Kind kind, std::size_t bytes,
                     std::chrono::milliseconds busy = std::chrono::milliseconds(0)) {
    Behaviour b;
    b.kind = kind;
    b.reads_first = bytes;
    b.busy = busy;
    return b;
}

// Shuts its sending side (as print servers do once they have sent their status) after
// `bytes`, at once when 0, and goes on reading.
Behaviour half_closes_then_reads(std::size_t bytes) {
    Behaviour b = reads_then(Behaviour::half_close_then_read_all, bytes);
    b.patience = std::chrono::milliseconds(2000);
    return b;
}

// What the printer got on one connection, and what it had acknowledged but not read when
// it closed (lost by the printer itself).
struct Seen {
    std::string received;
    int unread_at_close = 0;
    // never_read: when its receive queue last grew, that is when its system last
    // acknowledged bytes.
    std::chrono::steady_clock::time_point last_arrival{};
};

// A printer on a loopback port that treats its connections as planned, the last behaviour
// for any further ones, until stopped.
class PlayedPrinter {
public:
    explicit PlayedPrinter(std::vector<Behaviour> plan, int receive_buffer = 0)
        : listener_(false, receive_buffer), plan_(std::move(plan)) {
        worker_ = std::async(std::launch::async, [this] { return serve(); });
    }
    ~PlayedPrinter() { stop(); }
    PlayedPrinter(const PlayedPrinter&) = delete;
    PlayedPrinter& operator=(const PlayedPrinter&) = delete;

    bool ok() const { return listener_.ok(); }
    const std::string& uri() const { return listener_.uri(); }
    // The connections seen, once the printer is stopped.
    std::vector<Seen> stop() {
        stop_ = true;
        if (worker_.valid()) seen_ = worker_.get();
        return seen_;
    }
    int connections() const { return accepted_; }

private:
    std::vector<Seen> serve() {
        std::vector<Seen> seen;
        while (!stop_) {
            if (!listener_.accept(100ms)) continue;
            ++accepted_;
            const Behaviour& b = plan_[std::min(seen.size(), plan_.size() - 1)];
            Seen s;
            if (!b.says_first.empty()) listener_.write(b.says_first);
            switch (b.kind) {
            case Behaviour::close_at_once:
                listener_.close();
                break;
            case Behaviour::read_then_close:
                s.received = listener_.read_up_to(b.reads_first);
                s.unread_at_close = listener_.unread();
                listener_.close();
                break;
            case Behaviour::read_then_reset:
                s.received = listener_.read_up_to(b.reads_first);
                std::this_thread::sleep_for(b.busy);
                s.unread_at_close = listener_.unread();
                listener_.reset();
                break;
            case Behaviour::never_read:
                hold_unread(b.busy, s);
                listener_.close();
                break;
            case Behaviour::half_close_then_close:
                s.received = listener_.read_up_to(b.reads_first);
                s.received += listener_.read_up_to(65536, 1ms);
                listener_.close_sending();
                std::this_thread::sleep_for(b.busy);
                s.unread_at_close = listener_.unread();
                listener_.close();
                break;
            case Behaviour::half_close_then_read_all:
                s.received = listener_.read_up_to(b.reads_first);
                listener_.close_sending();
                [[fallthrough]];
            case Behaviour::read_all:
                while (!listener_.ended()) {
                    const std::string got = listener_.read_up_to(b.chunk, b.patience);
                    s.received += got;
                    if (got.empty() && (stop_ || b.kind == Behaviour::half_close_then_read_all)) break;
                    if (b.pace.count() > 0) std::this_thread::sleep_for(b.pace);
                }
                listener_.close();
                break;
            }
            seen.push_back(s);
        }
        return seen;
    }

    // Reads nothing for `busy` or until stopped, noting when bytes last arrived.
    void hold_unread(std::chrono::milliseconds busy, Seen& s) {
        const auto until = std::chrono::steady_clock::now() + busy;
        s.last_arrival = std::chrono::steady_clock::now();
        int queued = 0;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            const int now_queued = listener_.unread();
            if (now_queued > queued) {
                queued = now_queued;
                s.last_arrival = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(5ms);
        }
        s.unread_at_close = listener_.unread();
    }

    support::LoopbackListener listener_;
    std::vector<Behaviour> plan_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::future<std::vector<Seen>> worker_;
    std::vector<Seen> seen_;
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class PrinterDelivery : public ::testing::Test {
protected:
    // Runs zeltro_test_printers on the printer, answering every prompt with R (A after
    // `retries` of them), until it ends. Returns the number of prompts answered.
    int run_retrying(support::Terminal& term, const std::vector<std::string>& args, const std::string& printer,
                     int stall_ms, int retries = 1000) {
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = args;
        options.env = {"ZELTRO_PRN=" + printer, "ZELTRO_TEST_STALL_MS=" + std::to_string(stall_ms),
                       "ZELTRO_TEST_CONNECT_MS=2000"};
        options.stderr_path = dir_.path("stderr");
        EXPECT_TRUE(term.spawn(options)) << term.error();
        int answered = 0;
        while (!term.exited()) {
            const bool prompted = term.wait_until(
                [&] { return term.exited() || count_of(term.output(), kPrompt) > static_cast<std::size_t>(answered); },
                60s);
            if (!prompted) break;
            if (count_of(term.output(), kPrompt) > static_cast<std::size_t>(answered)) {
                ++answered;
                term.send(answered <= retries ? "r" : "a");
            }
        }
        EXPECT_TRUE(term.wait_for_exit()) << term.screen_text();
        return answered;
    }

    // The lines fed against the lines the printer received, for the record.
    static void record(const char* what, std::size_t counted, const std::vector<Seen>& seen, int exit_code) {
        std::size_t received = 0;
        std::size_t lost_by_printer = 0;
        for (const Seen& s : seen) {
            received += s.received.size();
            lost_by_printer += static_cast<std::size_t>(s.unread_at_close);
        }
        std::cout << "[ figures  ] " << what << ": counted " << counted << " lines, received " << received / 3
                  << " lines (" << received << " bytes), acknowledged and dropped by the printer " << lost_by_printer
                  << " bytes, exit code " << exit_code << "\n";
    }

    // Every counted byte arrived, in order, on one connection after the other. Where a
    // connection ended, the next one resumes where the printer's acknowledgements ended:
    // right after what it had read and what it had acknowledged and dropped unread when it
    // closed (give or take `slack` bytes that arrived between that count and its close), or
    // up to a receive queue earlier when it had taken bytes it never acknowledged before
    // resetting. Those two stretches are the ones no sender can know of. `whole`: the stream
    // must be complete, unless the run failed on a last connection that dropped bytes it had
    // taken (a printer that closed with bytes unread once the command had sent everything,
    // which is noticed at the end, where nothing can be sent again: the report and 217).
    static void expect_every_line(const std::string& expected, const std::vector<Seen>& seen, std::size_t slack,
                                  bool whole = true) {
        constexpr std::size_t kUnacknowledged = 2 * kSmallReceiveBuffer;
        ASSERT_FALSE(seen.empty());
        std::size_t at = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::string& got = seen[i].received;
            ASSERT_LE(at + got.size(), expected.size()) << "more bytes than lines counted";
            ASSERT_EQ(expected.compare(at, got.size(), got), 0) << "the stream breaks at " << at;
            at += got.size();
            if (i + 1 == seen.size()) break;
            const std::string& next = seen[i + 1].received;
            EXPECT_TRUE(next.empty() || next[0] == expected[0])
                << "connection " << i + 2 << " starts in the middle of a line";
            const std::size_t dropped = static_cast<std::size_t>(seen[i].unread_at_close);
            const std::size_t earliest = at + dropped > kUnacknowledged ? at + dropped - kUnacknowledged : 0;
            const std::size_t latest = at + dropped + slack;
            // The last connection ends with the stream; another resumes where it first fits.
            std::size_t resume =
                i + 2 == seen.size() ? expected.size() - std::min(next.size(), expected.size()) : earliest;
            while (i + 2 < seen.size() && resume <= latest && expected.compare(resume, next.size(), next) != 0)
                ++resume;
            EXPECT_GE(resume, earliest) << "connection " << i + 2 << " sends again what the printer had";
            EXPECT_LE(resume, latest) << "connection " << i + 2 << " leaves out bytes the printer never had";
            std::cout << "[ figures  ] connection " << i + 2 << " resumes "
                      << static_cast<long>(resume) - static_cast<long>(at + dropped)
                      << " bytes from where the printer's acknowledgements ended\n";
            at = resume;
        }
        if (whole) {
            EXPECT_EQ(at, expected.size()) << "bytes missing";
        }
    }

    support::TempDir dir_{"printer_delivery_e2e"};
};

struct InteractiveCase {
    const char* what;
    std::vector<Behaviour> plan;
    int refused_line; // the line that finds the connection lost (the prompt, then R); 0: none
};

// Interactive runs against printers that close. One that only shuts its sending side (as
// print servers do once they have sent their status) still reads: every line goes to it,
// with no prompt. One that closes the connection (at once, or after a line, as a printer
// closes an idle connection) takes the next line into a connection that answers with a
// reset; the line after that finds the connection lost and is refused (the prompt); after
// Retry the line fed again connects again and sends the unacknowledged line once more. The
// reset answered bytes sent after the printer's close, so nothing it acknowledged was lost:
// the run succeeds, and the counter equals the lines printed.
TEST_F(PrinterDelivery, InteractiveLinesToAPrinterThatClosesAtOnce) {
    const InteractiveCase cases[] = {
        {"shuts its sending side at accept and reads on", {half_closes_then_reads(0)}, 0},
        {"closes the connection at accept", {closes_at_once(), reads_all()}, 2},
        {"closes the connection after a line", {reads_then(Behaviour::read_then_close, 3), reads_all()}, 3},
    };
    for (const InteractiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedPrinter printer(c.plan);
        ASSERT_TRUE(printer.ok());
        support::Terminal term(25, 80);
        support::SpawnOptions options;
        options.program = ZELTRO_TEST_PRINTERS_BINARY;
        options.args = {"/I/C65"};
        options.env = {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=2000", "ZELTRO_TEST_CONNECT_MS=2000"};
        ASSERT_TRUE(term.spawn(options)) << term.error();
        ASSERT_TRUE(term.wait_for_text(kCounter + "0"));
        ASSERT_TRUE(term.wait_until([&] { return printer.connections() == 1; }));
        std::this_thread::sleep_for(100ms); // the printer's close reaches the command
        for (int line = 1; line <= 3; ++line) {
            term.send("\r");
            if (line == c.refused_line) {
                ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
                const std::size_t shown = count_of(term.output(), kCounter);
                term.send("r"); // the screen again, and the line is fed anew
                ASSERT_TRUE(term.wait_until([&] { return count_of(term.output(), kCounter) > shown; }))
                    << term.screen_text();
                term.send("\r");
            }
            ASSERT_TRUE(term.wait_for_text(kCounter + std::to_string(line))) << term.screen_text();
            std::this_thread::sleep_for(100ms); // the printer's answer to the line reaches the command
        }
        term.send("\x1b");
        ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
        const std::vector<Seen> seen = printer.stop();
        record(c.what, 3, seen, term.exit_code());
        EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
        EXPECT_EQ(count_of(term.output(), kPrompt), c.refused_line != 0 ? 1U : 0U);
        ASSERT_EQ(seen.size(), c.refused_line != 0 ? 2U : 1U);
        EXPECT_EQ(seen.front().received + (seen.size() > 1 ? seen.back().received : ""), repeat("A\r\n", 3));
    }
}

// A printer that closes every connection at once, whether before or after the command's
// line reaches it: the run never ends as a success (the prompt and A, or the report).
TEST_F(PrinterDelivery, PrinterThatKeepsNoConnectionNeverGivesSuccess) {
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        PlayedPrinter printer(std::vector<Behaviour>{closes_at_once()});
        ASSERT_TRUE(printer.ok());
        support::Terminal term(25, 80);
        const int prompts = run_retrying(term, {std::to_string(lines)}, printer.uri(), 2000, 3);
        const std::vector<Seen> seen = printer.stop();
        record("printer closes every connection at once", static_cast<std::size_t>(lines), seen, term.exit_code());
        std::cout << "[ figures  ] " << prompts << " prompts\n";
        EXPECT_NE(term.exit_code(), 0) << term.screen_text();
    }
}

struct DeliveryCase {
    const char* what;
    std::vector<Behaviour> plan;
    int receive_buffer;
    int lines;
    int stall_ms;
    std::size_t slack; // bytes that may arrive between the printer's count and its close
    bool succeeds;     // false: it may end with 217 (the printer reset a connection after acknowledging bytes)
};

// Counted runs against printers that talk, close or reset in the middle; R at every prompt.
// What a connection did not acknowledge goes out again on the next. A printer that reset a
// connection (closing with bytes unread, or switched off) may have dropped bytes it had
// acknowledged, so such a run ends with the report and 217 instead of "fatto.", whether or not
// the printer had shut its sending side first. One that only shuts its sending side and reads
// on gets every line once, with no prompt.
TEST_F(PrinterDelivery, CountedLinesReachThePrinterExactlyOnceOrTheRunFails) {
    // clang-format off
    const DeliveryCase cases[] = {
        {"status byte on connect, slow reader", {reads_all("\x10", 256, 10ms)},
         kSmallReceiveBuffer, 6000, 5000, 0, true},
        {"closes after 3000 bytes", {reads_then(Behaviour::read_then_close, 3000), reads_all()},
         kSmallReceiveBuffer, 5000, 2000, 48, false},
        {"closes after 3000 bytes, large receive queue", {reads_then(Behaviour::read_then_close, 3000), reads_all()},
         0, 5000, 2000, 48, false},
        {"busy, then reset (switched off)", {reads_then(Behaviour::read_then_reset, 3000, 1500ms), reads_all()},
         kSmallReceiveBuffer, 20000, 300, 0, false},
        {"shuts its sending side at accept, reads on", {half_closes_then_reads(0)},
         0, 20000, 2000, 0, true},
        {"shuts its sending side at accept, reads on, small receive queue", {half_closes_then_reads(0)},
         kSmallReceiveBuffer, 3000, 2000, 0, true},
        {"shuts its sending side after 3000 bytes, reads on", {half_closes_then_reads(3000)},
         kSmallReceiveBuffer, 5000, 2000, 0, true},
        {"shuts its sending side after 3000 bytes, closes 50 ms later with bytes unread, at the end",
         {reads_then(Behaviour::half_close_then_close, 3000, 50ms), reads_all()},
         kSmallReceiveBuffer, 5000, 2000, 48, false},
        {"the same while lines are still being sent", {reads_then(Behaviour::half_close_then_close, 3000), reads_all()},
         kSmallReceiveBuffer, 30000, 2000, 48, false},
    };
    // clang-format on
    for (const DeliveryCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedPrinter printer(c.plan, c.receive_buffer);
        ASSERT_TRUE(printer.ok());
        support::Terminal term(25, 80);
        const int prompts = run_retrying(term, {std::to_string(c.lines) + "/C66"}, printer.uri(), c.stall_ms);
        const std::vector<Seen> seen = printer.stop();
        record(c.what, static_cast<std::size_t>(c.lines), seen, term.exit_code());
        std::cout << "[ figures  ] " << c.what << ": " << prompts << " prompts answered with R\n";
        const std::string expected = repeat("B\r\n", static_cast<std::size_t>(c.lines));
        std::string printed;
        for (const Seen& s : seen) printed += s.received;
        // "fatto." comes only once the printer has confirmed every line.
        EXPECT_EQ(term.screen_text().find("fatto.") != std::string::npos, term.exit_code() == 0) << term.screen_text();
        if (c.succeeds) {
            EXPECT_EQ(term.exit_code(), 0) << term.screen_text();
        }
        if (term.exit_code() == 0) {
            EXPECT_TRUE(printed == expected) << "success with lines missing or doubled";
        } else {
            EXPECT_EQ(term.exit_code(), 217) << term.screen_text();
            EXPECT_NE(support::read_file(dir_.path("stderr")).find("reset the connection"), std::string::npos)
                << support::read_file(dir_.path("stderr"));
        }
        expect_every_line(expected, seen, c.slack, term.exit_code() == 0 || seen.back().unread_at_close == 0);
    }
}

// A printer that takes lines into its receive queue but never reads them, so that they are
// never all acknowledged: the end waits out the bound and reports the failure with 217.
TEST_F(PrinterDelivery, LinesNeverAcknowledgedAtTheEndGiveTheReportAnd217) {
    PlayedPrinter printer(std::vector<Behaviour>{reads_then(Behaviour::read_then_reset, 0, 3000ms)},
                          kSmallReceiveBuffer);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_TEST_PRINTERS_BINARY;
    options.args = {"5000"}; // 15000 bytes: more than its receive queue holds
    options.env = {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=300"};
    options.stdout_path = dir_.path("stdout");
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217);
    EXPECT_EQ(support::read_file(dir_.path("stdout")),
              "An unhandled exception occurred at 0x00000000 :\nDisk Full\n  $00000000\n\n");
}

// A printer that closes its side in order while lines it took are not acknowledged (it
// stopped reading, the command is at the prompt) and takes no new connection: those lines
// can be neither confirmed nor sent again, so Annulla ends with the report and 217. The
// Windows build ends the same way under Wine, where the system cannot tell what was
// acknowledged (printers_wine_e2e_test).
TEST_F(PrinterDelivery, APrinterThatClosesInOrderBeforeAcknowledgingEverythingGives217) {
    support::LoopbackListener printer(false, kSmallReceiveBuffer);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_TEST_PRINTERS_BINARY;
    options.args = {"30000/C66"}; // more than the printer's receive queue and the send buffer hold
    options.env = {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=500", "ZELTRO_TEST_CONNECT_MS=2000"};
    options.stdout_path = dir_.path("stdout");
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(printer.accept());
    ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
    EXPECT_GT(printer.unread(), 0);
    printer.close_sending();
    printer.stop_listening();
    term.send("a");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    EXPECT_EQ(term.exit_code(), 217) << term.screen_text();
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    EXPECT_EQ(support::read_file(dir_.path("stdout")),
              "An unhandled exception occurred at 0x00000000 :\nDisk Full\n  $00000000\n\n");
}

// A printer that reads slowly through small buffers: its acknowledgements keep coming, but
// everything sent takes longer than the bound to reach it. The end waits while the printer
// keeps acknowledging: "fatto.", exit 0, every line once, and no prompt on the way.
TEST_F(PrinterDelivery, SlowPrinterThatKeepsAcknowledgingGetsEveryLineAndTheRunSucceeds) {
    constexpr int kLines = 8000; // 24,000 bytes: about 5 s at its pace, the bound 2 s
    Behaviour slow = reads_all({}, 512, 100ms);
    slow.patience = 1ms; // takes what is there, as a printer reading from its buffer
    PlayedPrinter printer(std::vector<Behaviour>{slow}, kSmallReceiveBuffer);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    const auto started = std::chrono::steady_clock::now();
    const int prompts = run_retrying(term, {std::to_string(kLines)}, printer.uri(), 2000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const std::vector<Seen> seen = printer.stop();
    record("slow reader (512 bytes each 100 ms, 4 KB receive buffer), bound 2 s", kLines, seen, term.exit_code());
    std::cout << "[ figures  ] " << prompts << " prompts, run took " << took.count() << " ms\n";
    EXPECT_EQ(term.exit_code(), 0) << term.screen_text() << support::read_file(dir_.path("stderr"));
    EXPECT_NE(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
    EXPECT_EQ(prompts, 0);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_TRUE(seen[0].received == repeat(".\r\n", kLines)) << seen[0].received.size() << " bytes received";
}

// A printer that never reads: once its receive queue is full its system acknowledges nothing
// more, while ours goes on taking writes. The prompt comes within the bound after the
// printer's last acknowledgement; timed only as an upper bound, with room for a loaded machine.
TEST_F(PrinterDelivery, PrinterThatNeverReadsGivesThePromptWithinTheBoundAfterItsLastAcknowledgement) {
    constexpr int kStallMs = 4000; // long enough that twice the bound exceeds it and the room given
    constexpr auto kLoadedMachine = std::chrono::milliseconds(3000);
    PlayedPrinter printer(std::vector<Behaviour>{never_reads(60s)}, kSmallReceiveBuffer);
    ASSERT_TRUE(printer.ok());
    support::Terminal term(25, 80);
    support::SpawnOptions options;
    options.program = ZELTRO_TEST_PRINTERS_BINARY;
    options.args = {"30000"}; // 90,000 bytes: far more than both buffers hold
    options.env = {"ZELTRO_PRN=" + printer.uri(), "ZELTRO_TEST_STALL_MS=" + std::to_string(kStallMs)};
    ASSERT_TRUE(term.spawn(options)) << term.error();
    ASSERT_TRUE(term.wait_for_text(kPrompt, 60s)) << term.screen_text();
    const auto prompted = std::chrono::steady_clock::now();
    term.send("a");
    ASSERT_TRUE(term.wait_for_exit()) << term.screen_text();
    const std::vector<Seen> seen = printer.stop();
    ASSERT_EQ(seen.size(), 1U);
    const auto after_last = std::chrono::duration_cast<std::chrono::milliseconds>(prompted - seen[0].last_arrival);
    std::cout << "[ figures  ] printer that never reads, bound " << kStallMs << " ms: prompt " << after_last.count()
              << " ms after its last acknowledgement; counted 0 lines (A at the prompt), received (unread) "
              << seen[0].unread_at_close / 3 << " lines (" << seen[0].unread_at_close << " bytes), exit code "
              << term.exit_code() << "\n";
    EXPECT_LE(after_last, std::chrono::milliseconds(kStallMs) + kLoadedMachine);
    EXPECT_NE(term.exit_code(), 0);
    EXPECT_EQ(term.screen_text().find("fatto."), std::string::npos) << term.screen_text();
}

} // namespace
