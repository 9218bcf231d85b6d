// Where the terminal's cursor stands when the program starts.
#ifndef PLATFORM_POSIX_CURSOR_QUERY_H
#define PLATFORM_POSIX_CURSOR_QUERY_H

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
void scan_cursor_answer(std::string& answer, bool no_more_bytes, CursorQueryState& state,
                        std::size_t& unfinished_tail);

// Asks the terminal where its cursor is (at most kCursorQueryMs in all). With no answer, or
// with TERM=dumb, writes a carriage return and reports column 1 of the last row.
void query_start_position(std::uint32_t rows, std::uint32_t& column, std::uint32_t& row);

} // namespace platform

#endif
