// The directory list stops at the Escape key and drops every other key, read from a real
// pseudo-terminal that a child process has as its console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <nuvel32/paths.h>

#include "fs_fixture.h"

using nuvel32::ShortString;

namespace {

ShortString ss(const std::string& s) { return ShortString(std::string_view(s)); }

// Runs SUBDIR in a child whose console is a new pseudo-terminal holding keys typed ahead;
// returns SUBDIR's result, or 200 and more when the child could not be set up.
int subdir_with_keys(const std::string& start, const std::string& list, const std::string& keys) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 210;
    const std::string slave_name = ptsname(master);
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) return 211;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
    ioctl(master, TIOCSWINSZ, &size);
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return 212;
    // The terminal hands typed bytes to its reading side a moment later: wait until they
    // are there, or a quick walk could end before its first key check sees them.
    pollfd typed{slave, POLLIN, 0};
    if (!keys.empty() && poll(&typed, 1, 5000) != 1) return 214;

    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(slave);
        setsid();
        int console = open(slave_name.c_str(), O_RDWR); // becomes the controlling terminal
        if (console < 0) _exit(213);
        setenv("TERM", "dumb", 1);  // no cursor position query
        setenv("ESCDELAY", "0", 1); // a lone Esc is a key at once
        _exit(nuvel32::SUBDIR(ss(start), ss(list)));
    }
    close(slave);
    int status = 0;
    char drain[4096];
    fcntl(master, F_SETFL, O_NONBLOCK);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (read(master, drain, sizeof drain) <= 0) usleep(1000);
    }
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 214;
}

class SubdirKeys : public paths_test::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        make_dirs("tree/A/X");
        make_dirs("tree/B");
    }
    std::uintmax_t records() const { return std::filesystem::file_size(native("list.dat")) / 256; }
};

TEST_F(SubdirKeys, EscapeStopsAndLeavesThePartialList) {
    EXPECT_EQ(subdir_with_keys(win("tree"), win("list.dat"), "\x1b"), 2);
    EXPECT_EQ(records(), 2u); // the first level, written before any key is read
}

TEST_F(SubdirKeys, OtherKeysAreDropped) {
    EXPECT_EQ(subdir_with_keys(win("tree"), win("list.dat"), "x"), 0);
    EXPECT_EQ(records(), 3u);
    EXPECT_EQ(subdir_with_keys(win("tree"), win("list.dat"), "\x1b[A"), 0); // Up: 0 and 72
    EXPECT_EQ(records(), 3u);
    EXPECT_EQ(subdir_with_keys(win("tree"), win("list.dat"), "\x1b[A\x1b"), 2);
    // Alt with any key is an extended key, never Esc: Alt+Enter, Space, Tab, Backspace, Esc
    // and a punctuation key.
    for (const std::string alt : {"\x1b\r", "\x1b ", "\x1b\t", "\x1b\x7f", "\x1b\x1b", "\x1b,"}) {
        EXPECT_EQ(subdir_with_keys(win("tree"), win("list.dat"), alt), 0) << static_cast<int>(alt[1]);
        EXPECT_EQ(records(), 3u);
    }
}

} // namespace
