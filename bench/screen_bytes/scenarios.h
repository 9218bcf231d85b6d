// The screens both drawing programs draw: each scenario is a screen to start from (drawn
// and not counted) and a screen to draw from it (counted). Cells are 16-bit: character in
// the low byte, PC text attribute in the high byte.
#ifndef BENCH_SCREEN_BYTES_SCENARIOS_H
#define BENCH_SCREEN_BYTES_SCENARIOS_H

#include <cstdint>
#include <string>
#include <vector>

namespace screen_bytes {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Scenario {
    std::string name;
    std::vector<std::uint16_t> from;
    std::vector<std::uint16_t> to;
};

// A printable character that differs from its neighbours (no spaces, so every cell of a
// redraw must be sent).
inline std::uint8_t text_char(int index) { return static_cast<std::uint8_t>(33 + (index * 7) % 94); }

inline std::uint16_t cell(std::uint8_t attribute, std::uint8_t character) {
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

inline std::vector<Scenario> scenarios() {
    constexpr int n = kColumns * kRows;
    std::vector<std::uint16_t> blank(n, cell(0x07, ' '));
    std::vector<std::uint16_t> text(n), alternating(n), alternating_blink(n);
    for (int i = 0; i < n; ++i) {
        text[i] = cell(0x1F, text_char(i));
        alternating[i] = cell(i % 2 ? 0x4F : 0x1E, text_char(i));
        alternating_blink[i] = cell(i % 2 ? 0xCF : 0x1E, text_char(i));
    }
    std::vector<std::uint16_t> one_changed = text;
    one_changed[12 * kColumns + 40] = cell(0x1F, ' ');
    return {
        {"one changed cell", text, one_changed},
        {"full 80x25 redraw, one attribute", blank, text},
        {"full 80x25 redraw, alternating attributes", blank, alternating},
        {"full 80x25 redraw, alternating with blink", blank, alternating_blink},
    };
}

// The markers a drawing program writes on its standard output around each counted draw;
// after each it waits for one byte on its standard input.
constexpr char kBegin = 'B';
constexpr char kEnd = 'E';

} // namespace screen_bytes

#endif
