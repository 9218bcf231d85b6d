// Draws the scenarios with the screen layer: cells into the screen buffer, then
// REFRESH_SCREEN. Run by the driver on a pseudo-terminal.
#include "scenarios.h"
#include "sync.h"

#include <platform/screen.h>

using namespace screen_bytes;

namespace {

void put(const std::vector<std::uint16_t>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) platform::SCREEN_CELLS(static_cast<std::uint16_t>(i), cells[i]);
}

} // namespace

int main() {
    platform::OPEN_SCREEN();
    platform::SET_SCREEN_CURSOR(0, 0);
    for (const auto& scenario : scenarios()) {
        put(scenario.from);
        platform::REFRESH_SCREEN();
        mark(kBegin);
        put(scenario.to);
        platform::REFRESH_SCREEN();
        mark(kEnd);
    }
    return 0;
}
