// The command's arguments on Windows: the process's command line cut by the command's own
// rules. The C runtime's argv follows other rules (backslashes before quotes, no single
// quotes, only blanks and tabs separating), so it is not used.
#include "common/command_line.h"

#include <platform/process.h>

#include <windows.h>

namespace platform {

std::vector<std::string> COMMAND_ARGUMENTS(int, const char* const[]) {
    const char* const line = GetCommandLineA();
    std::vector<std::string> words = split_command_line(line != nullptr ? line : "");
    if (!words.empty()) words.erase(words.begin()); // the program's own name
    return words;
}

} // namespace platform
