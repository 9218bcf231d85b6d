// Counts the bytes each drawing program sends to its terminal for the scenarios of
// scenarios.h and prints them side by side.
//
//   screen_bytes <drawing program> [<drawing program> ...]
//
// Each program runs on a fresh 80x25 pseudo-terminal (TERM=xterm-256color) whose output
// the driver reads (the tests' pseudo-terminal driver, whose emulator answers the cursor
// position and device attribute queries as a terminal would); the program's standard output
// and input carry the begin/end markers of each counted draw and the driver's
// acknowledgements.
#include "scenarios.h"

#include <support/terminal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace screen_bytes;

namespace {

constexpr support::Millis kQuiet{150}; // output is complete after this long without a byte
constexpr support::Millis kMarkerWait{20000};

// With SCREEN_BYTES_DUMP set, every counted draw is also written to standard error.
const bool kDump = std::getenv("SCREEN_BYTES_DUMP") != nullptr;

void dump(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c == 0x1b) std::fputs("\\e", stderr);
        else if (c < 0x20) std::fprintf(stderr, "\\x%02x", c);
        else std::fputc(c, stderr);
    }
    std::fputs("\n", stderr);
}

// Waits for the next marker, reading terminal output meanwhile; 0 when the program ended.
char next_marker(support::Terminal& term) {
    const bool ready = term.wait_until(
        [&] {
            pollfd p{term.program_output(), POLLIN, 0};
            return ::poll(&p, 1, 0) > 0; // a marker, or the program is gone
        },
        kMarkerWait);
    char marker = 0;
    return ready && ::read(term.program_output(), &marker, 1) == 1 ? marker : 0;
}

// The bytes of every counted draw of one program, in scenario order (empty on failure).
std::vector<std::size_t> measure(const char* program) {
    support::Terminal term(kRows, kColumns);
    support::SpawnOptions options;
    options.program = program;
    options.env = {"TERM=xterm-256color"};
    options.piped_stdio = true;
    std::vector<std::size_t> bytes;
    if (!term.spawn(options)) return bytes;
    std::size_t begin = 0;
    for (;;) {
        char marker = next_marker(term);
        if (marker != kBegin && marker != kEnd) break;
        term.wait_for_quiet(kQuiet);
        if (marker == kBegin) {
            begin = term.output().size();
        } else {
            bytes.push_back(term.output().size() - begin);
            if (kDump) dump(std::string_view(term.output()).substr(begin));
        }
        if (::write(term.program_input(), "k", 1) != 1) break;
    }
    term.wait_for_exit();
    return bytes;
}

std::string base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <drawing program> ...\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::vector<std::size_t>> columns;
    for (int i = 1; i < argc; ++i) columns.push_back(measure(argv[i]));

    std::printf("%-44s", "bytes sent to the terminal");
    for (int i = 1; i < argc; ++i) std::printf(" %22s", base_name(argv[i]).c_str());
    std::printf("\n");
    const auto all = scenarios();
    int status = 0;
    for (std::size_t s = 0; s < all.size(); ++s) {
        std::printf("%-44s", all[s].name.c_str());
        for (const auto& column : columns) {
            if (s < column.size()) std::printf(" %22zu", column[s]);
            else {
                std::printf(" %22s", "failed");
                status = 1;
            }
        }
        std::printf("\n");
    }
    return status;
}
