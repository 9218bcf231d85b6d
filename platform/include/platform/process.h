// The life of the process over the platform layer: start-up and the end of the process.
//
// Plain functions, implemented by each platform as console.h says. Bodies: each system's
// process.cpp (the command's arguments: arguments.cpp).
#ifndef PLATFORM_PROCESS_H
#define PLATFORM_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Binds the console and opens the printer channel. No console: a line on standard error
// and exit code 1 (the only routine that ends the process for want of a console). A printer channel that cannot be opened: the failure report on standard
// output and exit code 217. Returns only when both are ready.
void START_UP();
// Clears the I/O status, closes the printer channel (handing over buffered bytes), puts
// the terminal back as it was found, and ends the process with code (217 instead when the
// close fails).
[[noreturn]] void END_PROCESS(std::uint8_t code);

// The command's arguments: the words of its command line after the program's own name. On
// Windows they are cut from the process's command line (GetCommandLineA) by the rules of
// common/command_line.h, each cut to 255 characters, and argc and argv are not read;
// elsewhere they are the words the system passed, argv[1] to argv[argc - 1], as they stand.
// Bodies: each system's arguments.cpp.
std::vector<std::string> COMMAND_ARGUMENTS(int argc, const char* const argv[]);

} // namespace platform

#endif
