// The refresh bytes fed straight into a terminal emulator (libvterm): whatever the cells
// hold, the emulator must end up showing exactly the screen buffer (glyph, colours, blink)
// with the cursor on the screen cursor; and the bytes must take no detour: no move between
// neighbouring cells, a rendition only where the attribute changes.
#include "common/glyphs.h"
#include "vt/screen_writer.h"

#include <support/emulator.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kBlank = 0x0720;
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Layout {
    std::uint32_t columns, rows, window_columns, window_rows;
};

std::string name_of(const Layout& l) {
    return std::to_string(l.columns) + "x" + std::to_string(l.rows) + "_in_" + std::to_string(l.window_columns) + "x" +
           std::to_string(l.window_rows);
}

class ScreenWriter : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        const Layout& l = GetParam();
        geometry_ = {l.columns, l.rows, l.window_columns, l.window_rows};
        emulator_ =
            std::make_unique<support::Emulator>(static_cast<int>(l.window_rows), static_cast<int>(l.window_columns));
        emulator_->feed("\x1b[?7l"); // raw mode with autowrap off, as the console leaves it
        cells_.assign(l.columns * l.rows, kBlank);
        shown_ = cells_;
        refresh(true); // as the screen is set up: every cell drawn blank
    }

    // Encodes a refresh, feeds it to the emulator and returns the bytes.
    std::string refresh(bool send_all = false) {
        std::string bytes;
        platform::encode_refresh(geometry_, cells_.data(), shown_.data(), send_all, cursor_column_, cursor_row_, bytes);
        emulator_->feed(bytes);
        shown_ = cells_;
        return bytes;
    }

    // Every cell of the screen as the emulator shows it, and the cursor.
    void expect_shown() const {
        for (std::uint32_t i = 0; i < cells_.size(); ++i) {
            int row = static_cast<int>(i / geometry_.columns), col = static_cast<int>(i % geometry_.columns);
            const support::Cell c = emulator_->cell(row, col);
            auto byte = static_cast<unsigned char>(cells_[i] & 0xFF);
            int attribute = cells_[i] >> 8;
            ASSERT_EQ(c.text, platform::glyph_utf8(byte)) << "byte " << int{byte} << " at " << row << "," << col;
            ASSERT_GE(c.fg.index, 0) << row << "," << col;
            ASSERT_EQ(c.fg.index, kAnsi[attribute & 15]) << "attribute " << attribute;
            ASSERT_GE(c.bg.index, 0) << row << "," << col;
            ASSERT_EQ(c.bg.index, kAnsi[(attribute >> 4) & 7]) << "attribute " << attribute;
            ASSERT_EQ(c.blink, (attribute & 0x80) != 0) << "attribute " << attribute;
            ASSERT_FALSE(c.bold);
        }
        const support::Position cursor = emulator_->cursor();
        EXPECT_EQ(cursor.row, static_cast<int>(std::min(cursor_row_, geometry_.window_rows - 1)));
        EXPECT_EQ(cursor.col, static_cast<int>(std::min(cursor_column_, geometry_.window_columns - 1)));
        EXPECT_TRUE(emulator_->pen_is_default()) << "the console writes in the default rendition";
        // Outside the screen the window keeps its default cells.
        if (geometry_.window_columns > geometry_.columns) {
            EXPECT_TRUE(emulator_->cell(0, static_cast<int>(geometry_.columns)).bg.is_default);
        }
    }

    platform::ScreenGeometry geometry_{};
    std::unique_ptr<support::Emulator> emulator_;
    std::vector<std::uint16_t> cells_, shown_;
    std::uint32_t cursor_column_ = 0, cursor_row_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenWriter,
                         ::testing::Values(Layout{80, 25, 80, 25}, Layout{132, 43, 150, 50}, Layout{16, 4, 20, 6},
                                           Layout{80, 25, 80, 30}),
                         [](const auto& info) { return name_of(info.param); });

TEST_P(ScreenWriter, EmulatorShowsTheBufferAfterEveryRefresh) {
    expect_shown();
    std::mt19937 random(GetParam().columns * 7919 + GetParam().window_rows);
    const auto cells = static_cast<std::uint32_t>(cells_.size());
    for (int round = 0; round < 60; ++round) {
        switch (round % 5) {
        case 0: // a few scattered cells
            for (int k = 0; k < 5; ++k) cells_[random() % cells] = static_cast<std::uint16_t>(random());
            break;
        case 1: { // a run across row ends, one attribute
            std::uint32_t start = random() % cells, length = random() % (3 * geometry_.columns);
            auto attribute = static_cast<std::uint16_t>(random() & 0xFF00);
            for (std::uint32_t i = start; i < std::min(cells, start + length); ++i)
                cells_[i] = static_cast<std::uint16_t>(attribute | (random() & 0xFF));
            break;
        }
        case 2: // every cell
            for (auto& c : cells_) c = static_cast<std::uint16_t>(random());
            break;
        case 3: // the last cells of the screen and of rows
            cells_[cells - 1] = static_cast<std::uint16_t>(random());
            cells_[geometry_.columns - 1] = static_cast<std::uint16_t>(random());
            cells_[geometry_.columns] = static_cast<std::uint16_t>(random());
            break;
        case 4: // every cell but the first few of some rows: rows resume past column 0
            for (std::uint32_t i = 0; i < cells; ++i)
                if (i % geometry_.columns > 2 || (i / geometry_.columns) % 3 != 0)
                    cells_[i] = static_cast<std::uint16_t>(random() | 1u) ^ (cells_[i] & 1u);
            break;
        }
        cursor_column_ = random() % geometry_.columns;
        cursor_row_ = random() % geometry_.rows;
        refresh(round % 15 == 14);
        ASSERT_NO_FATAL_FAILURE(expect_shown()) << "round " << round;
    }
}

TEST_P(ScreenWriter, UnchangedScreenSendsOnlyTheCursor) {
    cursor_column_ = 3;
    cursor_row_ = 2;
    std::string bytes = refresh();
    EXPECT_EQ(bytes, "\x1b[3;4H");
    cells_[5] = 0x1E41;
    refresh();
    EXPECT_EQ(refresh(), "\x1b[3;4H") << "nothing to draw the second time";
    expect_shown();
}

// The printable bytes of refresh output, and the number of escape sequences by final byte.
struct Parsed {
    std::string text;
    int moves = 0;      // H, A, B, C, D, G and the control moves
    int renditions = 0; // m
};

Parsed parse(std::string_view bytes) {
    Parsed p;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
            if (bytes[i] == 'm') ++p.renditions;
            else if (std::string_view("HABCDG").find(bytes[i]) != std::string_view::npos) ++p.moves;
        } else if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\b') {
            ++p.moves;
        } else {
            p.text.push_back(bytes[i]);
        }
    }
    return p;
}

TEST(ScreenWriterBytes, NeighboursNeedNoMoveAndRenditionsOnlyWhereTheAttributeChanges) {
    const platform::ScreenGeometry g{80, 25, 80, 25};
    std::vector<std::uint16_t> shown(2000, kBlank), cells = shown;
    const std::uint16_t attributes[] = {0x1E, 0x1E, 0x1E, 0x4F, 0x4F, 0xCF, 0xCF, 0x1E};
    for (int i = 0; i < 8; ++i) cells[500 + i] = static_cast<std::uint16_t>(attributes[i] << 8 | ('a' + i));
    std::string bytes;
    platform::encode_refresh(g, cells.data(), shown.data(), false, 0, 0, bytes);
    Parsed p = parse(bytes);
    EXPECT_EQ(p.text, "abcdefgh");
    EXPECT_EQ(p.moves, 2) << "one move to the run, one back to the cursor: " << testing::PrintToString(bytes);
    EXPECT_EQ(p.renditions, 5) << "four attribute changes and the final reset";
    EXPECT_NE(bytes.find("\x1b[93;44ma"), std::string::npos) << "the first rendition names colours in ANSI order";
    EXPECT_NE(bytes.find("\x1b[97;41md"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[5mf"), std::string::npos) << "only the blink changed";
    EXPECT_NE(bytes.find("\x1b[93;44;25mh"), std::string::npos);
}

TEST(ScreenWriterBytes, ShortGapsAreSentAgainLongGapsJumpedOver) {
    const platform::ScreenGeometry g{80, 25, 80, 25};
    std::vector<std::uint16_t> shown(2000, kBlank), cells = shown;
    cells[100] = 0x0700 | 'x';
    cells[102] = 0x0700 | 'y'; // one blank between: cheaper to send the blank again
    cells[140] = 0x0700 | 'z'; // 37 blanks between: a move
    std::string bytes;
    platform::encode_refresh(g, cells.data(), shown.data(), false, 0, 0, bytes);
    EXPECT_EQ(parse(bytes).text, "x yz");
    EXPECT_NE(bytes.find("x y\x1b[37Cz"), std::string::npos) << testing::PrintToString(bytes);
}

TEST(ScreenWriterBytes, RowsContinueThroughAutowrapOnlyWhenItPays) {
    const platform::ScreenGeometry full{80, 25, 80, 25};
    std::vector<std::uint16_t> shown(2000, kBlank), cells(2000, 0x1F41);
    std::string bytes;
    platform::encode_refresh(full, cells.data(), shown.data(), false, 0, 0, bytes);
    EXPECT_EQ(bytes.substr(0, 5), "\x1b[?7h");
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "\x1b[?7l") << "autowrap off again for the console";
    EXPECT_EQ(parse(bytes).moves, 2) << "a whole screen in one stream";
    EXPECT_EQ(bytes.size(), 2000u + 5 + 3 + 8 + 3 + 3 + 5) << "autowrap, home, rendition, cells, home, reset, autowrap";

    std::vector<std::uint16_t> one = shown;
    one[79] = 0x0741;
    one[80] = 0x0742;
    bytes.clear();
    platform::encode_refresh(full, one.data(), shown.data(), false, 0, 0, bytes);
    EXPECT_EQ(bytes.find("\x1b[?7h"), std::string::npos) << "a single row end does not pay for it";
}

} // namespace
