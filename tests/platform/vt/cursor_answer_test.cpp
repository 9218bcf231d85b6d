// Reading the terminal's answer to the start-up position request.
#include "vt/cursor_answer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CursorAnswer, ReportThenEndMarker) {
    std::string answer = "\x1b[12;7R\x1b[?64;1;2c";
    CursorQueryState state;
    std::size_t tail = 0;
    // Both replies go in one scan, so the buffer ends empty and nothing is left for a later scan.
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_TRUE(state.found);
    EXPECT_EQ(state.row, 12U);
    EXPECT_EQ(state.column, 7U);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(tail, 0U);
}

TEST(CursorAnswer, KeysTypedAheadAreKept) {
    // The replies sit among typed bytes, one of them an arrow key that also starts with Esc and [,
    // so a scan that removed every such sequence would lose a key.
    std::string answer = "ab\x1b[A\x1b[3;9Rc\r\x1b[?1;2cde";
    CursorQueryState state;
    std::size_t tail = 0;
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_TRUE(state.found);
    EXPECT_EQ(state.row, 3U);
    EXPECT_EQ(state.column, 9U);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(answer, "ab\x1b[Ac\rde"); // everything but the two replies
}

TEST(CursorAnswer, EscTypedJustBeforeTheReportIsKept) {
    // Two Esc bytes in a row: the second one opens the report, and the first must stay in the
    // buffer as a key.
    std::string answer = "\x1b\x1b[3;9R\x1b[?1;2c";
    CursorQueryState state;
    std::size_t tail = 0;
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_TRUE(state.found);
    EXPECT_EQ(state.row, 3U);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(answer, "\x1b");
}

TEST(CursorAnswer, AnswerInPieces) {
    CursorQueryState state;
    std::size_t tail = 0;
    std::string answer = "x\x1b[4";
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_FALSE(state.found);
    EXPECT_EQ(answer, "x\x1b[4");
    EXPECT_EQ(tail, 3U); // the unfinished report is scanned again with what follows
    // Only the last `tail` bytes are carried over, so "x" is not scanned twice; ESC [ 4 joined
    // with "0;2R" gives row 40, not 4. The same `state` goes into each call, which is how the
    // report found here still counts when the end marker completes later.
    answer = answer.substr(answer.size() - tail) + "0;2R\x1b[?6";
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_TRUE(state.found);
    EXPECT_EQ(state.row, 40U);
    EXPECT_EQ(state.column, 2U);
    EXPECT_FALSE(state.finished);
    answer = answer.substr(answer.size() - tail) + "c";
    scan_cursor_answer(answer, false, state, tail);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(answer, "");
}

TEST(CursorAnswer, OnlyTheFirstReportCounts) {
    std::string answer = "\x1b[2;3R\x1b[5;6R";
    CursorQueryState state;
    std::size_t tail = 0;
    scan_cursor_answer(answer, false, state, tail);
    // The second report neither overwrites row 2 nor leaves the buffer.
    EXPECT_EQ(state.row, 2U);
    EXPECT_EQ(answer, "\x1b[5;6R");
}

} // namespace
} // namespace platform
