// The in-memory screen layer of the test platform.
//
// It implements <platform/screen.h> over plain memory. OPEN_SCREEN takes its size from the
// in-memory console (fake::reset(columns, rows) chooses it; the width is capped at 132)
// and the screen cursor from the console cursor, as the real layer does. REFRESH_SCREEN
// copies the differing cells into a model of what the terminal shows and records which
// cells it sent, so tests can check both.
//
// Call fake::close_screen() at the start of every screen test: the screen then is as
// before set-up (0 x 0, no cells).
#ifndef FAKE_SCREEN_FAKE_H
#define FAKE_SCREEN_FAKE_H

#include <cstdint>
#include <vector>

namespace fake {

// Drops the screen: size 0 x 0, no cells, nothing sent, no refresh counted.
void close_screen();

// The cell the terminal shows at a cell index (what the refreshes have sent, or the
// cleared cell 0x0720 of OPEN_SCREEN).
std::uint16_t terminal_cell(std::uint16_t index);
// Indexes of the cells the last REFRESH_SCREEN sent, in the order sent.
const std::vector<std::uint16_t>& sent_cells();
// REFRESH_SCREEN calls since OPEN_SCREEN.
std::size_t refreshes();
// Where the visible cursor stands, 0-based over the screen (SET_SCREEN_CURSOR and the end
// of every refresh put it at the screen cursor).
void visible_cursor(std::uint16_t& column, std::uint16_t& row);

} // namespace fake

#endif
