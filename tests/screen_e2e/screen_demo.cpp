// The screen layer's test program: coloured, blinking and wrapped texts and rectangles
// drawn into the screen buffer, shown with one refresh. Every key typed then appears in the
// "last key" cell (one changed cell, one small refresh); Esc leaves. It makes room for the
// picture through the platform layer's console, which the library does not offer.
#include <nuvel32/nuvel32.h>
#include <platform/console.h>
#include <platform/keys.h>
#include <platform/screen.h>

#include <algorithm>
#include <cstdint>

using namespace nuvel32;

namespace {

constexpr char kEsc = 27;
constexpr std::uint16_t kKeep = 255; // selector that leaves a field as it is
constexpr std::uint16_t kBlinkOn = 1;
constexpr std::uint16_t kBlinkOff = 0;
constexpr std::uint16_t kBlue = 1, kCyan = 3, kRed = 4, kBrown = 6, kGrey = 7, kYellow = 14, kWhite = 15;

// Makes room for the picture: the console's old contents scroll up (into the terminal's
// scroll-back) and the console cursor goes to the top-left corner.
void make_room() {
    for (std::uint32_t row = 1; row < platform::CONSOLE_ROWS(); ++row) platform::CONSOLE_LINE_END();
    platform::PLACE_CURSOR(1, 1);
}

void draw_title(std::uint16_t width) {
    WINDOWSSTR(0, 0, width - 1, 0, " ", kBlinkOff, kBlue, kWhite);
    OUTTEXTXY(2, 0, "NUVEL32 screen demo");
}

void draw_palette(std::uint16_t width) {
    OUTTEXTXY(2, 2, "Text colours:");
    for (std::uint16_t colour = 0; colour < 16; ++colour) {
        auto column = static_cast<std::uint16_t>(16 + colour * 3);
        if (column + 2 >= width) break;
        OUTTEXTXY(column, 2, "##", kBlinkOff, colour == 0 ? kGrey : 0, colour);
    }
    OUTTEXTXY(2, 3, "Backgrounds:");
    for (std::uint16_t colour = 0; colour < 8; ++colour) {
        auto column = static_cast<std::uint16_t>(16 + colour * 6);
        if (column + 5 >= width) break;
        OUTTEXTXY(column, 3, "     ", kBlinkOff, colour, colour == 7 ? 0 : kWhite);
    }
}

void draw_boxes(std::uint16_t width, std::uint16_t height) {
    if (height < 12 || width < 40) return;
    // A box with a text flowing through it, wrapping at the box's own right edge.
    WINDOWSSTR(2, 5, 21, 9, "flowing text ", kBlinkOff, kCyan, 0);
    // A box of a repeated pattern, and a blinking row inside it.
    WINDOWSSTR(24, 5, 37, 9, "\xb0\xb1\xb2", kBlinkOff, kRed, kYellow);
    OUTTEXTXY(26, 7, " BLINKING ", kBlinkOn, kKeep, kKeep);
    WINDOWSBACKCOLOR(24, 9, 37, 9, kBrown);
}

// A text that runs past the right edge and continues at the start of the next row.
void draw_wrapped(std::uint16_t width, std::uint16_t height) {
    if (height < 14) return;
    auto column = static_cast<std::uint16_t>(width > 20 ? width - 20 : 0);
    OUTTEXTXY(column, 11, "This text is wrapped onto the next row.", kBlinkOff, 0, kWhite);
}

} // namespace

int main() {
    make_room();
    OPEN_SCREEN();
    const std::uint16_t width = platform::SCREEN_COLUMNS();
    const std::uint16_t height = platform::SCREEN_ROWS();

    draw_title(width);
    draw_palette(width);
    draw_boxes(width, height);
    draw_wrapped(width, height);

    const auto prompt_row = static_cast<std::uint16_t>(std::max<int>(height - 2, 4));
    OUTTEXTXY(2, prompt_row, "Type keys (Esc leaves).  Last key:", kBlinkOff, 0, kGrey);
    const std::uint16_t key_column = 2 + 35;
    platform::SET_SCREEN_CURSOR(key_column, prompt_row);
    REFRESH_SCREEN();

    for (;;) {
        char key = NEXT_KEY();
        if (key == kEsc) break;
        if (key == 0) key = NEXT_KEY(); // an extended key: show its second code
        OUTTEXTXY(key_column, prompt_row, ShortString(1, key), kKeep, kKeep, kYellow);
        REFRESH_SCREEN();
    }

    CLOSE_SCREEN(); // the picture stays, the cursor goes below it

    return 0;
}
