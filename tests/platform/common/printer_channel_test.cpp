// The printer channel's rules over a scripted printer kind: what reaches the paper when a
// printer takes part of a line, loses its connection with bytes it never acknowledged,
// cannot be reached again, turns out to have kept what it had not confirmed, or is asked
// to settle; and the note on standard error.
#include "common/printer_channel.h"

#include <platform/printer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The printer's side of a scripted connection, kept by the test.
struct Wire {
    std::string paper;       // what the printer has for good
    std::string unconfirmed; // taken on this connection, not acknowledged yet
    std::uint64_t confirmed = 0;
    std::size_t room = std::numeric_limits<std::size_t>::max(); // what sends may still take
    bool knows_acknowledgements = true;                         // false: a device, whose write result is the truth
    bool says_so = false;          // with knows_acknowledgements false: the kind declares it confirms at the write
    bool buffers_in_front = false; // a connection: only acknowledgements are the printer's progress
    bool lost = false;
    bool reopen_works = true;
    bool confirms_at_the_end = true;
    std::uint64_t recovered = 0;    // what a reopen finds the printer had after all
    bool marks_connections = false; // a reopen puts '|' on the paper, where the new connection starts
    std::string withdrawn;          // confirmed bytes the printer dropped since, handed back at a loss
    int reopens = 0;
    int settles = 0;
    // A send waits (reads the stall bound, as a write that would block) and notes its deadline.
    bool waits = false;
    std::vector<Deadline> deadlines;
    // The end reads its bound, the printer acknowledges one byte (or nothing), the end reads it
    // again; the deadlines read are noted.
    bool watched_end = false;
    bool acknowledges_at_the_end = false;
    std::vector<Deadline> end_deadlines;

    // The printer acknowledges the first `count` unconfirmed bytes.
    void acknowledge(std::size_t count) {
        paper += unconfirmed.substr(0, count);
        unconfirmed.erase(0, count);
        confirmed += count;
    }
};

class ScriptedPrinter final : public PrinterKind {
public:
    explicit ScriptedPrinter(Wire& wire) : wire_(wire) {}
    bool buffered() const override { return false; }
    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        if (wire_.waits) wire_.deadlines.push_back(bound.deadline());
        if (wire_.lost) return 0;
        const std::size_t taken = std::min(size, wire_.room);
        wire_.room -= taken;
        if (wire_.knows_acknowledgements) {
            wire_.unconfirmed.append(bytes, taken);
        } else {
            wire_.paper.append(bytes, taken);
        }
        return taken;
    }
    bool confirms_at_write() const override { return wire_.says_so; }
    bool lost() override { return wire_.lost; }
    std::optional<std::uint64_t> confirmed() const override {
        if (!wire_.knows_acknowledgements) return std::nullopt;
        return wire_.confirmed;
    }
    // A new connection: what the old one had not acknowledged is gone.
    bool reopen(Deadline /*deadline*/) override {
        if (!wire_.reopen_works) return false;
        ++wire_.reopens;
        if (wire_.marks_connections) wire_.paper += '|';
        wire_.lost = false;
        wire_.unconfirmed.clear();
        wire_.confirmed = 0;
        return true;
    }
    std::uint64_t recovered_at_reopen() const override { return wire_.recovered; }
    std::string take_withdrawn() override { return std::exchange(wire_.withdrawn, {}); }
    void settle(Deadline /*deadline*/) override { ++wire_.settles; }
    bool finish(StallBound& bound) override {
        if (wire_.watched_end) {
            wire_.end_deadlines.push_back(bound.deadline());
            std::this_thread::sleep_for(kMoment);
            if (wire_.acknowledges_at_the_end) wire_.acknowledge(1);
            wire_.end_deadlines.push_back(bound.deadline());
        }
        if (wire_.lost || !wire_.confirms_at_the_end) return wire_.unconfirmed.empty();
        wire_.acknowledge(wire_.unconfirmed.size());
        return true;
    }
    std::string reason() const override { return "scripted"; }
    bool progress_is_confirmed() const override { return wire_.buffers_in_front; }

    // Long enough for the millisecond clock to move on.
    static constexpr std::chrono::milliseconds kMoment{3};

private:
    Wire& wire_;
};

class PrinterChannelRules : public ::testing::Test {
protected:
    void SetUp() override {
        TAKE_IO_STATUS();
        printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{100, 100});
    }
    void TearDown() override {
        printer_channel_close();
        TAKE_IO_STATUS();
    }
    // Feeds a line and answers whether the printer took it.
    static bool feed(char mark) {
        printer_channel_line(mark);
        return TAKE_IO_STATUS() == 0;
    }
    static std::string lines(const std::string& marks) {
        std::string text;
        for (char mark : marks) text += std::string(1, mark) + "\r\n";
        return text;
    }

    Wire wire_;
};

// A device takes the mark and then stops: the line is refused, and its rest goes out first.
// Fed again (Retry), the line is completed, never sent twice; another line after it gets the
// rest first and then itself. A rest still pending at the end stays off the paper: the line
// was never counted. The same whether the kind says it confirms at the write (the channel
// then keeps nothing) or only answers that it cannot tell what was acknowledged.
TEST_F(PrinterChannelRules, LineTakenInPartIsCompletedOnceOrLeftUncounted) {
    struct Case {
        const char* what;
        const char* then_fed; // marks fed after the refused line 'A'
        const char* paper;    // what the printer has after the close
    };
    const Case cases[] = {
        {"the same line again", "A", "A\r\n"},
        {"another line", "B", "A\r\nB\r\n"},
        {"nothing more", "", "A"},
    };
    for (const bool says_so : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (says_so ? ", confirms at the write" : ", cannot tell"));
            wire_ = Wire{};
            wire_.knows_acknowledgements = false;
            wire_.says_so = says_so;
            printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{100, 100});
            wire_.room = 1;
            EXPECT_FALSE(feed('A'));
            wire_.room = std::numeric_limits<std::size_t>::max();
            for (const char* mark = c.then_fed; *mark != '\0'; ++mark) EXPECT_TRUE(feed(*mark));
            EXPECT_EQ(printer_channel_close(), 0);
            EXPECT_EQ(wire_.paper, c.paper);
        }
    }
}

// A connection that was lost refuses the next line; the line after that connects again and
// first sends, in order and once, what the old connection never acknowledged, from the
// start of its line: the printer had only half of B, and gets B whole on the new connection.
TEST_F(PrinterChannelRules, BytesNeverAcknowledgedGoOutFirstOnTheNextConnection) {
    wire_.marks_connections = true;
    for (char mark : std::string("ABC")) EXPECT_TRUE(feed(mark));
    wire_.acknowledge(4); // "A\r\nB": the rest of B and all of C are lost with the connection
    wire_.lost = true;
    EXPECT_FALSE(feed('D'));
    EXPECT_EQ(wire_.reopens, 0);
    EXPECT_TRUE(feed('D'));
    EXPECT_EQ(wire_.reopens, 1);
    EXPECT_TRUE(feed('E'));
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.paper, "A\r\nB|" + lines("BCDE"));
}

// Connected again, the printer turns out to have part of what it had not confirmed (a
// queue's lost job that the scheduler kept after all): that part is not sent again.
TEST_F(PrinterChannelRules, WhatThePrinterTurnsOutToHaveIsNotSentAgain) {
    for (char mark : std::string("ABC")) EXPECT_TRUE(feed(mark));
    wire_.paper = wire_.unconfirmed.substr(0, 6); // A and B were kept after all
    wire_.recovered = 6;
    wire_.lost = true;
    EXPECT_FALSE(feed('D'));
    EXPECT_TRUE(feed('D'));
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.paper, lines("ABCD"));
}

// A printer that drops bytes it had confirmed (a held job canceled before it printed) hands
// them back at the loss: they go out first on the next connection, before what the lost
// connection never confirmed and before the line fed again.
TEST_F(PrinterChannelRules, BytesThePrinterDroppedAfterConfirmingThemGoOutFirst) {
    wire_.marks_connections = true;
    for (char mark : std::string("AB")) EXPECT_TRUE(feed(mark));
    wire_.acknowledge(3); // A confirmed, B not
    wire_.withdrawn = lines("A");
    wire_.lost = true;
    EXPECT_FALSE(feed('C'));
    EXPECT_TRUE(feed('C'));
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.paper, lines("A") + "|" + lines("ABC"));
}

// The connection is lost in the middle of a line and of the bytes being sent again: each
// new connection starts on a line boundary, and B, fed until it is whole, is printed once.
TEST_F(PrinterChannelRules, LossDuringAPartLineAndDuringTheResend) {
    wire_.marks_connections = true;
    EXPECT_TRUE(feed('A'));
    wire_.room = 1;
    EXPECT_FALSE(feed('B')); // "B" taken, "\r\n" waits
    wire_.lost = true;
    EXPECT_FALSE(feed('B')); // found lost: refused again
    wire_.room = 2;          // the new connection takes two bytes of "A\r\nB", then is lost
    EXPECT_FALSE(feed('B'));
    EXPECT_EQ(wire_.unconfirmed, "A\r");
    wire_.acknowledge(1);
    wire_.lost = true;
    wire_.room = std::numeric_limits<std::size_t>::max();
    EXPECT_FALSE(feed('B'));
    EXPECT_TRUE(feed('B')); // "A\r\nB" again, then the rest of B, which completes it
    EXPECT_TRUE(feed('C'));
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.paper, "|A|" + lines("ABC"));
    EXPECT_EQ(wire_.reopens, 2);
}

// At the end, bytes of counted lines that a lost connection never acknowledged are sent
// on a new one; when none can be made, or the printer does not confirm, the close fails.
TEST_F(PrinterChannelRules, EndSendsWhatWasLostOrFails) {
    struct Case {
        const char* what;
        bool reopen_works, confirms;
        std::uint16_t status;
        const char* paper;
    };
    const Case cases[] = {
        {"connects again", true, true, 0, "A\r\nB\r\n"},
        {"cannot connect again", false, true, 101, "A\r\n"},
        {"does not confirm", true, false, 101, "A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wire_ = Wire{};
        printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{100, 100});
        EXPECT_TRUE(feed('A'));
        EXPECT_TRUE(feed('B'));
        wire_.acknowledge(3);
        wire_.lost = true;
        wire_.reopen_works = c.reopen_works;
        wire_.confirms_at_the_end = c.confirms;
        EXPECT_EQ(printer_channel_close(), c.status);
        EXPECT_EQ(wire_.paper, c.paper);
    }
}

// A connection lost after the printer acknowledged everything needs nothing more.
TEST_F(PrinterChannelRules, LossWithEverythingAcknowledgedEndsWell) {
    EXPECT_TRUE(feed('A'));
    wire_.acknowledge(3);
    wire_.lost = true;
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.reopens, 0);
    EXPECT_EQ(wire_.paper, lines("A"));
}

// The stall bound counts from the printer's last progress, the same bound for every line. A
// connection's system buffer takes lines long after the printer stopped reading: taking them
// moves nothing, only the printer's acknowledgements do. What a device or a queue takes is
// its progress. A refused line (Retry) or a new connection starts the bound over.
TEST_F(PrinterChannelRules, StallBoundCountsFromThePrinterLastProgress) {
    enum Between { nothing, acknowledged, refused, lost };
    struct Case {
        const char* what;
        bool knows_acknowledgements;
        bool buffers_in_front;
        Between between;
        bool moves; // the second line's wait has a later deadline than the first's
    };
    const Case cases[] = {
        {"connection, nothing acknowledged", true, true, nothing, false},
        {"connection, bytes acknowledged", true, true, acknowledged, true},
        {"connection, a line refused", true, true, refused, true},
        {"connection lost and made again", true, true, lost, true},
        {"device", false, false, nothing, true},
        {"queue, which confirms what it takes", true, false, nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wire_ = Wire{};
        wire_.knows_acknowledgements = c.knows_acknowledgements;
        wire_.buffers_in_front = c.buffers_in_front;
        wire_.waits = true;
        printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{1000, 100});
        EXPECT_TRUE(feed('A'));
        const Deadline first = wire_.deadlines.back();
        std::this_thread::sleep_for(ScriptedPrinter::kMoment);
        if (c.between == acknowledged) wire_.acknowledge(3);
        if (c.between == refused) {
            wire_.room = 0;
            EXPECT_FALSE(feed('B'));
            wire_.room = std::numeric_limits<std::size_t>::max();
        }
        if (c.between == lost) {
            wire_.lost = true;
            EXPECT_FALSE(feed('B'));
        }
        EXPECT_TRUE(feed('B'));
        if (c.moves) {
            EXPECT_GT(wire_.deadlines.back(), first);
        } else {
            EXPECT_EQ(wire_.deadlines.back(), first);
        }
        EXPECT_EQ(printer_channel_close(), 0);
        EXPECT_EQ(wire_.paper, lines("AB"));
    }
}

// While the system buffer takes every write, the printer's acknowledgements are looked at
// every so many bytes: a later wait's bound counts from when they were seen, not from it.
TEST_F(PrinterChannelRules, AcknowledgementsAreDatedWhileNoWriteWaits) {
    constexpr int kLimitMs = 1000;
    wire_ = Wire{};
    wire_.buffers_in_front = true;
    wire_.waits = true;
    printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{kLimitMs, 100});
    EXPECT_TRUE(feed('A'));
    const Deadline first = wire_.deadlines.back();
    wire_.waits = false;
    std::this_thread::sleep_for(ScriptedPrinter::kMoment);
    wire_.acknowledge(3);
    std::string marks;
    for (std::size_t i = 0; i <= StallBound::kLookEvery / 3; ++i) {
        EXPECT_TRUE(feed('B'));
        marks += 'B';
    }
    const Deadline latest_look = printer_now_ms() + kLimitMs;
    std::this_thread::sleep_for(ScriptedPrinter::kMoment);
    wire_.waits = true;
    EXPECT_TRUE(feed('C'));
    EXPECT_GT(wire_.deadlines.back(), first);
    EXPECT_LE(wire_.deadlines.back(), latest_look);
    EXPECT_EQ(printer_channel_close(), 0);
    EXPECT_EQ(wire_.paper, lines("A" + marks + "C"));
}

// The end waits while the printer keeps acknowledging: each acknowledgement moves its bound
// on, and without one it stays put.
TEST_F(PrinterChannelRules, EndBoundMovesOnWithEachAcknowledgement) {
    for (const bool acknowledges : {true, false}) {
        SCOPED_TRACE(acknowledges ? "acknowledges" : "silent");
        wire_ = Wire{};
        wire_.buffers_in_front = true;
        printer_channel_start(std::make_unique<ScriptedPrinter>(wire_), PrinterLimits{1000, 100});
        EXPECT_TRUE(feed('A'));
        wire_.watched_end = true;
        wire_.acknowledges_at_the_end = acknowledges;
        EXPECT_EQ(printer_channel_close(), 0);
        ASSERT_EQ(wire_.end_deadlines.size(), 2U);
        if (acknowledges) {
            EXPECT_GT(wire_.end_deadlines[1], wire_.end_deadlines[0]);
        } else {
            EXPECT_EQ(wire_.end_deadlines[1], wire_.end_deadlines[0]);
        }
    }
}

TEST_F(PrinterChannelRules, SettleReachesThePrinterAndAClosedChannelRefuses) {
    printer_settle();
    EXPECT_EQ(wire_.settles, 1);
    EXPECT_EQ(printer_channel_close(), 0);
    printer_settle(); // nothing open: nothing to do
    printer_channel_line('A');
    EXPECT_EQ(TAKE_IO_STATUS(), 103);
}

TEST(PrinterNote, NamesWhatWasTriedTheReasonOneHintAndTheVariable) {
    EXPECT_EQ(printer_failure_note({{"socket://printer:9100", "Connection refused"}}, PrinterHint::check_network, true),
              "zeltro: cannot open the printer socket://printer:9100 (from ZELTRO_PRN): Connection refused; switch "
              "the printer on and check its address and port\n");
    EXPECT_EQ(
        printer_failure_note({{"/dev/lp0", "no printer answers behind the device (No such device or address)"},
                              {"/dev/usb/lp0", "does not exist"}},
                             PrinterHint::switch_on, false),
        "zeltro: cannot open the printer: /dev/lp0: no printer answers behind the device (No such device or "
        "address), /dev/usb/lp0: does not exist; switch the printer on and check its cable, or set ZELTRO_PRN to "
        "choose the printer (a device or file path, socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE, cups:QUEUE)\n");
}

// The system's print queues follow, in the form ZELTRO_PRN takes, their names made safe.
TEST(PrinterNote, ListsThePrintQueuesWhenThereAreAny) {
    EXPECT_EQ(printer_failure_note({{"printer:Nowhere", "no such print queue"}}, PrinterHint::check_printer, true,
                                   {"Office (default)", "Lab\x1b[2J"}),
              "zeltro: cannot open the printer printer:Nowhere (from ZELTRO_PRN): no such print queue; check the "
              "printer; print queues here: printer:Office (default), printer:Lab?[2J\n");
    EXPECT_EQ(printer_failure_note({{"PRN", "not found"}}, PrinterHint::connect_printer, false, {"Office"}),
              "zeltro: cannot open the printer: PRN: not found; connect a printer, or set ZELTRO_PRN to choose the "
              "printer (a device or file path, socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE, cups:QUEUE); print "
              "queues here: printer:Office\n");
}

TEST(PrinterNote, ControlBytesAreShownAsQuestionMarks) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain/path-1", "plain/path-1"},
        {"a\x1b[2Jb\x07", "a?[2Jb?"},
        {"del\x7f", "del?"},
        {"csi\x9b"
         "2J",
         "csi?2J"}, // C1 as a byte
        {"csi\xc2\x9b"
         "2J",
         "csi?2J"}, // C1 in its UTF-8 form
        {"nel\xc2\x85|\xc2\x80\xc2\x9f", "nel?|??"},
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"}, // other UTF-8 stays
        {"end\xc2", "end\xc2"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable_for_terminal(c.text), c.shown) << c.text;
}

TEST(PrinterVariable, BlanksOnlyCountAsUnset) {
    EXPECT_TRUE(printer_variable_unset(nullptr));
    EXPECT_TRUE(printer_variable_unset(""));
    EXPECT_TRUE(printer_variable_unset(" "));
    EXPECT_TRUE(printer_variable_unset(" \t "));
    EXPECT_FALSE(printer_variable_unset(" x "));
    EXPECT_FALSE(printer_variable_unset("/dev/lp0"));
}

} // namespace
} // namespace platform
