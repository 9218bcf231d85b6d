// A screen of a chosen size over the in-memory console, set up afresh for every test.
#ifndef TESTS_SCREEN_SCREEN_FIXTURE_H
#define TESTS_SCREEN_SCREEN_FIXTURE_H

#include <fake/console_fake.h>
#include <fake/screen_fake.h>
#include <platform/screen.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct ScreenSize {
    std::uint16_t columns;
    std::uint16_t rows;
};

inline void open_screen(ScreenSize size, std::uint32_t cursor_column = 1, std::uint32_t cursor_row = 1) {
    fake::reset(size.columns, size.rows);
    fake::close_screen();
    fake::set_cursor(cursor_column, cursor_row);
    platform::OPEN_SCREEN();
}

inline std::uint32_t cell_count() { return std::uint32_t{platform::SCREEN_COLUMNS()} * platform::SCREEN_ROWS(); }

inline std::uint16_t cell_at(std::uint32_t index) { return platform::SCREEN_CELLS(static_cast<std::uint16_t>(index)); }

inline void set_cell(std::uint32_t index, std::uint16_t cell) {
    platform::SCREEN_CELLS(static_cast<std::uint16_t>(index), cell);
}

// Gives every cell its own character and attribute (from a simple counter), so that any
// stray change shows.
inline void fill_distinct() {
    for (std::uint32_t i = 0; i < cell_count(); ++i) set_cell(i, static_cast<std::uint16_t>((i * 37 + 11) % 65536));
}

inline std::vector<std::uint16_t> snapshot() {
    std::vector<std::uint16_t> cells(cell_count());
    for (std::uint32_t i = 0; i < cells.size(); ++i) cells[i] = cell_at(i);
    return cells;
}

// Indexes of the cells that differ between two snapshots.
inline std::vector<std::uint32_t> changed(const std::vector<std::uint16_t>& before,
                                          const std::vector<std::uint16_t>& after) {
    std::vector<std::uint32_t> indexes;
    for (std::uint32_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) indexes.push_back(i);
    return indexes;
}

class Screen80x25 : public ::testing::Test {
protected:
    void SetUp() override { open_screen({80, 25}); }
};

#endif
