// The zeltro command: start-up, the command over its arguments, the exit sequence.
#include <platform/process.h>

#include "zeltro.h"

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    platform::START_UP();
    // On Windows the words come from the command line by the command's own rules, not from
    // the C runtime's argv.
    const std::vector<std::string> words = platform::COMMAND_ARGUMENTS(argc, argv);
    std::vector<const char*> arguments;
    arguments.reserve(words.size());
    for (const std::string& word : words) arguments.push_back(word.c_str());
    zeltro::ZELTRO(static_cast<int>(arguments.size()), arguments.data()); // each cut to 255 inside
    platform::END_PROCESS(0);
}
