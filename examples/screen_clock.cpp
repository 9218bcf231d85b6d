// A screen program: a title bar, a coloured box with the time of day in it (the colons
// blinking) and a countdown, drawn into the library's off-screen screen and shown with one
// refresh; then, ten times a second, the cells that changed. After SECONDS seconds (5 when
// not given) the terminal is handed back as it was found, with the cursor below the
// picture. Without a terminal it runs the same and sends nothing.
//
//   screen_clock 3
#include <nuvel32/keyboard.h>
#include <nuvel32/screen.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr std::int32_t kDay = 8640000; // hundredths of a second in a day
constexpr std::uint16_t kBlinkOff = 0, kBlinkOn = 1, kKeep = 255;
constexpr std::uint16_t kBlack = 0, kBlue = 1, kCyan = 3, kGrey = 7, kYellow = 14, kWhite = 15;

// The picture fits a 40-column, 10-row corner of the screen.
constexpr std::uint16_t kRight = 39;
constexpr std::uint16_t kTimeColumn = 14, kTimeRow = 4;
constexpr std::uint16_t kCountdownRow = 8;

std::string two_digits(std::int32_t n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// hh:mm:ss.cc of a TIME100 reading.
std::string clock_text(std::int32_t hundredths) {
    const std::int32_t seconds = hundredths / 100;
    return two_digits(seconds / 3600) + ':' + two_digits(seconds / 60 % 60) + ':' + two_digits(seconds % 60) + '.' +
           two_digits(hundredths % 100);
}

void draw_frame() {
    nuvel32::WINDOWSSTR(0, 0, kRight, 0, " ", kBlinkOff, kBlue, kWhite);
    nuvel32::OUTTEXTXY(2, 0, "NUVEL32 screen clock");
    nuvel32::WINDOWSSTR(2, 2, kRight - 2, 6, " ", kBlinkOff, kCyan, kBlack);
    nuvel32::OUTTEXTXY(4, 2, "Time of day");
    nuvel32::OUTTEXTXY(kTimeColumn, kTimeRow, clock_text(0), kBlinkOff, kKeep, kYellow);
    // The two colons blink; the digits written over the other cells keep their colours.
    nuvel32::SETBLINKONXY(kTimeColumn + 2, kTimeRow);
    nuvel32::SETBLINKONXY(kTimeColumn + 5, kTimeRow);
}

void draw_countdown(std::int32_t hundredths_left) {
    const std::int32_t seconds = (hundredths_left + 99) / 100;
    const std::string text = "Ends in " + std::to_string(seconds) + (seconds == 1 ? " second.  " : " seconds.  ");
    nuvel32::OUTTEXTXY(2, kCountdownRow, text, kBlinkOff, kBlack, kGrey);
}

} // namespace

int main(int argc, char** argv) {
    std::int32_t seconds = 5;
    if (argc > 2) {
        std::fputs("usage: screen_clock [SECONDS]\n", stderr);
        return 1;
    }
    if (argc == 2) {
        const std::string text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || seconds < 0 || seconds > 3600) {
            std::fputs("screen_clock: SECONDS is a whole number from 0 to 3600\n", stderr);
            return 1;
        }
    }

    nuvel32::OPEN_SCREEN();
    draw_frame();
    const std::int32_t start = nuvel32::TIME100();
    for (;;) {
        const std::int32_t now = nuvel32::TIME100();
        const std::int32_t elapsed = (now - start + kDay) % kDay; // across midnight too
        const std::int32_t left = seconds * 100 - elapsed;
        nuvel32::OUTTEXTXY(kTimeColumn, kTimeRow, clock_text(now));
        draw_countdown(left > 0 ? left : 0);
        nuvel32::REFRESH_SCREEN();
        if (left <= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // Keys typed meanwhile are dropped rather than left for the shell. Closing the screen
    // leaves the cursor at the start of the row below the picture, where the shell's prompt
    // will follow.
    nuvel32::TAST_VUOTA();
    nuvel32::CLOSE_SCREEN();
    return 0;
}
