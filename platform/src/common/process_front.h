// The start-up and end of the process, the same on every system (process_front.cpp): the
// console bound and the printer channel opened, the channel closed at the end, and the end
// by the failure report. Each system's process.cpp supplies these hooks.
#ifndef PLATFORM_COMMON_PROCESS_FRONT_H
#define PLATFORM_COMMON_PROCESS_FRONT_H

#include <string_view>

namespace platform {

enum class StandardChannel { output, error };

// Writes bytes to the process's real standard output or error (not the console layer).
void process_write_standard(StandardChannel channel, std::string_view bytes);

// Puts the console back as the process found it (terminal modes), before anything is
// written outside the console layer and before the process ends.
void process_restore_console();

// After the printer channel's close: a terminating signal left to the main flow meanwhile
// ends the process by it now.
void process_after_printer_close();

// True when the console is bound (the cursor can be read).
bool process_console_open();

// Binds the console, or ends the process with its message (each system's console).
void require_console();

} // namespace platform

#endif
