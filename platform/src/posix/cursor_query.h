// Where the terminal's cursor stands when the program starts.
#ifndef PLATFORM_POSIX_CURSOR_QUERY_H
#define PLATFORM_POSIX_CURSOR_QUERY_H

#include <cstdint>

namespace platform {

// Asks the terminal where its cursor is (at most kCursorQueryMs in all). With no answer, or
// with TERM=dumb, writes a carriage return and reports column 1 of the last row.
void query_start_position(std::uint32_t rows, std::uint32_t& column, std::uint32_t& row);

} // namespace platform

#endif
