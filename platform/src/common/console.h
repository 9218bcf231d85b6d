// What the consoles of every system share: the start-up messages of a program with no
// console, the size of the console a program without one works on, and the write
// statement that the console's write operations (common/console.cpp) are made of.
#ifndef PLATFORM_COMMON_CONSOLE_H
#define PLATFORM_COMMON_CONSOLE_H

#include <cstdint>
#include <string_view>

namespace platform {

// Written to standard error by the start-up check, which then ends the process with 1.
constexpr std::string_view kNoConsole = "No way to get the console handle\n";
constexpr std::string_view kNoBufferInfo = "No way to get console screen buffer info\n";
constexpr int kNoConsoleExitCode = 1;

// The console a program without one works on: the classic console's size.
constexpr std::uint32_t kHeadlessColumns = 80;
constexpr std::uint32_t kHeadlessRows = 25;

// One console write statement, as each system's console.cpp carries it out: the characters
// of first, then of second, placed by the console rules and handed over at once, the cursor
// set once. A status that is still set afterwards ends the process with the failure report.
void write_statement(std::string_view first, std::string_view second = {});

} // namespace platform

#endif
