// Draws the scenarios with ncurses: cells into stdscr, then doupdate (refresh). Run by the
// driver on a pseudo-terminal.
#include "scenarios.h"
#include "sync.h"

#include <curses.h>

#include <cstdio>

using namespace screen_bytes;

namespace {

// ANSI colour of each PC colour (the same order for the bright half).
constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour pair and attributes that show a PC attribute byte: text colour 8-15 as the
// bright colours 8-15, background 0-7, bit 7 as blink.
chtype attributes_of(std::uint8_t attribute) {
    short fg = static_cast<short>((attribute & 8) + kAnsi[attribute & 7]);
    short bg = kAnsi[(attribute >> 4) & 7];
    short pair = static_cast<short>(1 + (attribute & 0x7F));
    init_pair(pair, fg, bg);
    return COLOR_PAIR(pair) | ((attribute & 0x80) ? A_BLINK : A_NORMAL);
}

void put(const std::vector<std::uint16_t>& cells) {
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        chtype ch = (cells[i] & 0xFF) | attributes_of(static_cast<std::uint8_t>(cells[i] >> 8));
        mvaddch(i / kColumns, i % kColumns, ch);
    }
    move(0, 0);
}

} // namespace

int main() {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) return 2;
    SCREEN* screen = newterm(nullptr, tty, tty);
    if (screen == nullptr) return 2;
    set_term(screen);
    raw();
    noecho();
    start_color();
    for (const auto& scenario : scenarios()) {
        put(scenario.from);
        refresh();
        mark(kBegin);
        put(scenario.to);
        refresh();
        mark(kEnd);
    }
    endwin();
    return 0;
}
