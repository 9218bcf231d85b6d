// A serial line for the tests of serial printers: a pseudo-terminal pair whose slave the
// command opens as the line while the test reads and writes the master as the printer does,
// and the line's settings as stty -g writes them, for the record.
#ifndef TESTS_SUPPORT_SERIAL_LINE_H
#define TESTS_SUPPORT_SERIAL_LINE_H

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace support {

// A serial line: a pseudo-terminal pair, the slave kept open to read its settings.
class SerialLine {
public:
    SerialLine() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        name_ = ttyname(slave_);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~SerialLine() { hang_up(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& name() const { return name_; }

    termios modes() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    void set_modes(const termios& t) { tcsetattr(slave_, TCSANOW, &t); }

    // The line's settings as stty -g writes them.
    std::string stty() const {
        std::string text;
        FILE* out = popen(("stty -g -F " + name_ + " 2>&1").c_str(), "r");
        if (out == nullptr) return "(no stty)";
        std::array<char, 512> chunk{};
        while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), out) != nullptr) text += chunk.data();
        pclose(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // What the printer sends to the command.
    void say(std::string_view bytes) { [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size()); }

    // Reads what has arrived; the bytes read so far.
    const std::string& read_some() {
        if (master_ < 0) return got_;
        char chunk[4096];
        for (ssize_t n; (n = read(master_, chunk, sizeof chunk)) > 0;) got_.append(chunk, static_cast<std::size_t>(n));
        return got_;
    }
    const std::string& got() const { return got_; }

    // The printer side goes away: the line is hung up.
    void hang_up() {
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        master_ = slave_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
    std::string got_;
};

inline bool is_raw(const termios& t) {
    return (t.c_oflag & OPOST) == 0 && (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0;
}

inline void serial_figures(const char* what, const std::string& before, const std::string& during,
                           const std::string& after, const std::string& got) {
    std::string shown;
    for (unsigned char c : got) {
        if (c >= ' ' && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            shown += code;
        }
    }
    if (shown.size() > 60) shown = shown.substr(0, 60) + "... (" + std::to_string(got.size()) + " bytes)";
    std::cout << "[ figures  ] " << what << ": printer got \"" << shown << "\"\n"
              << "[ figures  ]   before " << before << "\n"
              << "[ figures  ]   during " << during << "\n"
              << "[ figures  ]   after  " << after << "\n";
}

} // namespace support

#endif
