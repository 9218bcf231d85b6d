// Environment and path expansion with a fuzzed environment and a fixed current directory.
// Input: lines "NAME=VALUE" for the environment, then a zero byte, the text, a zero byte
// and a length byte. Expansion always ends (a hang is a fuzzer timeout); a text that comes
// back changed has no percent sign left in it; TRUNCPATH always answers.
#include <nuvel32/paths.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using nuvel32::ShortString;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Replaces the whole environment with the NAME=VALUE lines of text.
void set_environment(std::string_view text) {
    clearenv();
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string line(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = line.find('=');
        if (equals == 0 || equals == std::string::npos) continue;
        setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (chdir("/tmp") != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t first = bytes.find('\0');
    if (first == std::string_view::npos) return 0;
    set_environment(bytes.substr(0, first));
    std::string_view rest = bytes.substr(first + 1);
    const std::size_t second = rest.find('\0');
    const ShortString text(rest.substr(0, second));
    const std::size_t length = second != std::string_view::npos && second + 1 < rest.size()
                                   ? static_cast<unsigned char>(rest[second + 1])
                                   : 40;

    const ShortString expanded = nuvel32::EXPANDENVIRONMENT(text);
    check(expanded == text || expanded.view().find('%') == std::string_view::npos);
    (void)nuvel32::FEXPAND2(text);
    (void)nuvel32::TRUNCPATH(text, length);
    return 0;
}
