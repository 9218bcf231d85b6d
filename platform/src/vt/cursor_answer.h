// The terminal's answer to the start-up question (where the cursor is, then the device
// attributes as an end marker), told apart from keys typed meanwhile.
#ifndef PLATFORM_VT_CURSOR_ANSWER_H
#define PLATFORM_VT_CURSOR_ANSWER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct CursorQueryState {
    bool found = false;
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    bool finished = false; // the end marker (device attributes reply) arrived
};

// Scans what the terminal answered so far to the position request followed by the device
// attributes request. Takes the first cursor report and stops at the device attributes reply;
// every other byte is a key typed ahead. `answer` is rewritten in place to hold only the
// typed-ahead bytes; its last `unfinished_tail` bytes are an unfinished sequence to scan again
// once more bytes have come (none when `no_more_bytes`).
void scan_cursor_answer(std::string& answer, bool no_more_bytes, CursorQueryState& state, std::size_t& unfinished_tail);

} // namespace platform

#endif
