// A terminal emulator (libvterm) that tests feed with bytes and then read: rows of text,
// cells with their colours and attributes, the cursor, the pen.
//
//   support::Emulator screen(25, 80);
//   screen.feed("\x1b[2;3Hhello");
//   EXPECT_EQ(screen.row(1), "  hello");
//
// Rows and columns are 0-based, as libvterm counts them. Answers the emulator gives to
// queries in the bytes (cursor position, device attributes) go to the answer callback.
#ifndef TESTS_SUPPORT_EMULATOR_H
#define TESTS_SUPPORT_EMULATOR_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace support {

// A terminal colour as the emulator holds it.
struct Colour {
    bool is_default = true;                     // the terminal's default foreground or background
    int index = -1;                             // palette index 0-255 when indexed, -1 otherwise
    unsigned char red = 0, green = 0, blue = 0; // the colour as RGB, always filled in
};

struct Cell {
    std::string text; // the cell's characters as UTF-8; " " for an empty cell
    Colour fg, bg;
    bool bold = false, blink = false, reverse = false, underline = false, italic = false;
    int width = 1;
};

struct Position {
    int row = 0;
    int col = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

class Emulator {
public:
    Emulator(int rows, int cols);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Bytes the program wrote to the terminal.
    void feed(std::string_view bytes);
    // A new window size.
    void resize(int rows, int cols);
    // Where the emulator's answers to queries go (nowhere until set).
    void on_answer(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row(int r) const;            // UTF-8, trailing blanks removed
    std::vector<std::string> screen() const; // every row, trailing blanks removed
    std::string screen_text() const;         // the rows joined by '\n', for messages
    Cell cell(int r, int c) const;
    Position cursor() const;
    // True when the pen (what the next character is written with) has the default colours
    // and no blink.
    bool pen_is_default() const;

private:
    static void on_output(const char* bytes, std::size_t length, void* self);

    int rows_, cols_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::function<void(std::string_view)> answer_;
};

} // namespace support

#endif
