// One console write statement, as each system's console.cpp carries it out: the characters
// of first, then of second, placed by the console rules and handed over at once, the cursor
// set once. A status that is still set afterwards ends the process with the failure report.
// The console's write operations (console_write.cpp) are all made of it.
#ifndef PLATFORM_COMMON_CONSOLE_WRITE_H
#define PLATFORM_COMMON_CONSOLE_WRITE_H

#include <string_view>

namespace platform {

void write_statement(std::string_view first, std::string_view second = {});

} // namespace platform

#endif
