// The command's arguments on POSIX: the words the system passed.
#include <platform/process.h>

namespace platform {

std::vector<std::string> COMMAND_ARGUMENTS(int argc, const char* const argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace platform
