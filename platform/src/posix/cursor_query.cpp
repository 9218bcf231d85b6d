// The start-up cursor position: a position request with the device attributes request as its
// end marker, read with a time limit, keys typed meanwhile kept.
#include "cursor_query.h"

#include "key_reader.h"
#include "terminal.h"

#include "vt/cursor_answer.h"
#include "vt/sequences.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr int kCursorQueryMs = 500;
constexpr std::size_t kReadChunk = 256;

bool terminal_is_dumb() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::strcmp(term, "dumb") == 0;
}

} // namespace

void query_start_position(std::uint32_t rows, std::uint32_t& column, std::uint32_t& row) {
    CursorQueryState state;
    if (!terminal_is_dumb() && terminal::write_all(vt::kPositionAndAttributesRequest)) {
        const std::int64_t deadline = terminal::now_ms() + kCursorQueryMs;
        std::string typed_ahead; // settled bytes: keys typed before or between the replies
        std::string unsettled;   // bytes still being scanned
        while (!state.finished) {
            const std::int64_t left = deadline - terminal::now_ms();
            char chunk[kReadChunk];
            const long count = left > 0 ? terminal::read_bytes(chunk, sizeof chunk, static_cast<int>(left)) : 0;
            if (count > 0) {
                unsettled.append(chunk, static_cast<std::size_t>(count));
            }
            std::size_t tail = 0;
            scan_cursor_answer(unsettled, false, state, tail);
            // Keep only the unfinished tail for rescanning; everything before it is settled.
            typed_ahead.append(unsettled, 0, unsettled.size() - tail);
            unsettled.erase(0, unsettled.size() - tail);
            if (count <= 0 && !state.finished) {
                break; // time is up (or the terminal is gone)
            }
        }
        typed_ahead.append(unsettled);
        add_typed_ahead(typed_ahead);
        if (!state.finished && !state.found) {
            expect_late_cursor_report();
        }
    }
    if (state.found && state.row >= 1 && state.column >= 1) {
        column = state.column;
        row = state.row;
        return;
    }
    terminal::write_all("\r");
    column = 1;
    row = rows;
}

} // namespace platform
