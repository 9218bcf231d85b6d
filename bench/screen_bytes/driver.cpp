// Counts the bytes each drawing program sends to its terminal for the scenarios of
// scenarios.h and prints them side by side.
//
//   screen_bytes <drawing program> [<drawing program> ...]
//
// Each program runs on a fresh 80x25 pseudo-terminal (TERM=xterm-256color) whose output
// the driver reads; the program's standard output and input carry the begin/end markers
// of each counted draw and the driver's acknowledgements. The driver answers the cursor
// position and device attribute queries as a terminal would.
#include "scenarios.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace screen_bytes;

namespace {

constexpr int kQuietMs = 150;       // output is complete after this long without a byte
constexpr int kMarkerWaitMs = 20000;

struct Child {
    pid_t pid = -1;
    int master = -1;
    int markers = -1; // the program's standard output
    int acks = -1;    // the program's standard input
    std::string recent; // the tail of the output, to spot queries split over reads
    std::size_t counted = 0;
    std::string seen;   // the counted bytes themselves, kept when dumping
};

void answer_queries(Child& child, std::string_view bytes);

// With SCREEN_BYTES_DUMP set, every counted draw is also written to standard error.
const bool kDump = std::getenv("SCREEN_BYTES_DUMP") != nullptr;

void dump(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c == 0x1b) std::fputs("\\e", stderr);
        else if (c < 0x20) std::fprintf(stderr, "\\x%02x", c);
        else std::fputc(c, stderr);
    }
    std::fputs("\n", stderr);
}

void take(Child& child, const char* bytes, ssize_t n) {
    child.counted += static_cast<std::size_t>(n);
    if (kDump) child.seen.append(bytes, static_cast<std::size_t>(n));
    answer_queries(child, std::string_view(bytes, static_cast<std::size_t>(n)));
}

// Replies to the queries a terminal answers.
void answer_queries(Child& child, std::string_view bytes) {
    child.recent.append(bytes);
    for (;;) {
        std::size_t position = child.recent.find("\x1b[6n");
        std::size_t attributes = child.recent.find("\x1b[c");
        std::size_t first = std::min(position, attributes);
        if (first == std::string::npos) break;
        std::string_view reply = first == position ? "\x1b[1;1R" : "\x1b[?1;2c";
        if (::write(child.master, reply.data(), reply.size()) < 0) break;
        child.recent.erase(0, first + (first == position ? 4 : 3));
    }
    if (child.recent.size() > 8) child.recent.erase(0, child.recent.size() - 8);
}

// Reads the terminal's output until it has been quiet for quiet_ms; false when it closed.
bool drain(Child& child, int quiet_ms) {
    char buffer[4096];
    for (;;) {
        pollfd p{child.master, POLLIN, 0};
        int ready = ::poll(&p, 1, quiet_ms);
        if (ready <= 0) return true;
        ssize_t n = ::read(child.master, buffer, sizeof buffer);
        if (n <= 0) return false;
        take(child, buffer, n);
    }
}

// Waits for the next marker, reading terminal output meanwhile; 0 when the program ended.
char next_marker(Child& child) {
    char buffer[4096];
    for (;;) {
        pollfd p[2] = {{child.markers, POLLIN, 0}, {child.master, POLLIN, 0}};
        if (::poll(p, 2, kMarkerWaitMs) <= 0) return 0;
        if (p[1].revents & POLLIN) {
            ssize_t n = ::read(child.master, buffer, sizeof buffer);
            if (n > 0) {
                take(child, buffer, n);
                continue;
            }
        }
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char marker = 0;
            return ::read(child.markers, &marker, 1) == 1 ? marker : 0;
        }
    }
}

bool start(Child& child, const char* program) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    int slave = -1;
    if (::openpty(&child.master, &slave, nullptr, nullptr, &size) != 0) return false;
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return false;
    child.pid = ::fork();
    if (child.pid < 0) return false;
    if (child.pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(to_child[0], STDIN_FILENO);
        ::dup2(from_child[1], STDOUT_FILENO);
        for (int fd : {slave, child.master, to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
        ::setenv("TERM", "xterm-256color", 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        std::perror(program);
        ::_exit(127);
    }
    ::close(slave);
    ::close(to_child[0]);
    ::close(from_child[1]);
    child.acks = to_child[1];
    child.markers = from_child[0];
    return true;
}

// The bytes of every counted draw of one program, in scenario order (empty on failure).
std::vector<std::size_t> measure(const char* program) {
    Child child;
    std::vector<std::size_t> bytes;
    if (!start(child, program)) return bytes;
    for (;;) {
        char marker = next_marker(child);
        if (marker != kBegin && marker != kEnd) break;
        drain(child, kQuietMs);
        if (marker == kBegin) {
            child.counted = 0;
            child.seen.clear();
        } else {
            bytes.push_back(child.counted);
            if (kDump) dump(child.seen);
        }
        if (::write(child.acks, "k", 1) != 1) break;
    }
    drain(child, kQuietMs);
    int status = 0;
    ::close(child.acks);
    ::close(child.markers);
    ::waitpid(child.pid, &status, 0);
    ::close(child.master);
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
