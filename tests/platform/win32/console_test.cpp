// The Win32 console layer on a real console: text written through the layer and the screen
// layer is read back from the screen buffer's cells, keys are fed as input events.
//
// The program needs a console (under Wine: a terminal to start on). Its standard output may
// be redirected: the layer then writes to the console screen itself. Every test places the
// console cursor itself (the layer binds the console once per
// process), and lines scroll only in the test that means to scroll.
#include "win32/console_state.h"

#include <platform/console.h>
#include <platform/keys.h>
#include <platform/screen.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr std::uint16_t kVkMenu = 0x12, kVkF1 = 0x70, kVkShift = 0x10, kVkNumpad0 = 0x60, kVkEscape = 0x1B;

class ConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_console(); }

    void SetUp() override {
        FlushConsoleInputBuffer(input());
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_TRUE(GetConsoleScreenBufferInfo(console_output(), &info));
        attribute_ = info.wAttributes;
    }

    static HANDLE input() {
        static const HANDLE handle =
            CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        return handle;
    }

    // The characters of `count` cells from (column, row), 1-based, read back from the console.
    static std::string cells(std::uint32_t column, std::uint32_t row, std::uint32_t count) {
        std::vector<CHAR_INFO> read(count);
        SMALL_RECT area{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1),
                        static_cast<SHORT>(column - 2 + count), static_cast<SHORT>(row - 1)};
        EXPECT_TRUE(
            ReadConsoleOutputA(console_output(), read.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area));
        std::string text;
        for (const CHAR_INFO& cell : read) text.push_back(cell.Char.AsciiChar);
        return text;
    }

    // The cell at (column, row), 1-based, as the screen layer stores cells: the attribute in
    // the high byte, the character in the low one.
    static std::uint16_t cell_at(std::uint32_t column, std::uint32_t row) {
        CHAR_INFO read{};
        SMALL_RECT area{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1), static_cast<SHORT>(column - 1),
                        static_cast<SHORT>(row - 1)};
        EXPECT_TRUE(ReadConsoleOutputA(console_output(), &read, COORD{1, 1}, COORD{0, 0}, &area));
        return static_cast<std::uint16_t>((read.Attributes & 0xFF) << 8 |
                                          static_cast<unsigned char>(read.Char.AsciiChar));
    }

    static WORD attribute_at(std::uint32_t column, std::uint32_t row) {
        WORD attribute = 0;
        DWORD read = 0;
        ReadConsoleOutputAttribute(console_output(), &attribute, 1,
                                   COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &read);
        return attribute;
    }

    // The console's real cursor, 1-based.
    static std::pair<std::uint32_t, std::uint32_t> real_cursor() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(console_output(), &info);
        return {info.dwCursorPosition.X + 1U, info.dwCursorPosition.Y + 1U};
    }

    // Clears a row with blanks through the layer.
    static void clear_row(std::uint32_t row) {
        PLACE_CURSOR(1, row);
        CONSOLE_WRITE(std::string(CONSOLE_COLUMNS() - 1, ' '));
    }

    static INPUT_RECORD key(bool down, std::uint16_t vk, std::uint16_t scan, char character, DWORD state = 0) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = vk;
        record.Event.KeyEvent.wVirtualScanCode = scan;
        record.Event.KeyEvent.uChar.AsciiChar = character;
        record.Event.KeyEvent.dwControlKeyState = state;
        return record;
    }

    static void feed(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputA(input(), records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }

    static std::vector<int> read_keys() {
        std::vector<int> codes;
        while (KEY_WAITING()) codes.push_back(static_cast<unsigned char>(NEXT_KEY()));
        return codes;
    }

    WORD attribute_ = 0;
};

TEST_F(ConsoleTest, EveryByteIsACellWithTheStartUpAttributeAndTheCursorFollows) {
    clear_row(3);
    PLACE_CURSOR(2, 3);
    CONSOLE_WRITE(std::string_view("A\x1b\x01\x7f\x00Z", 6));
    EXPECT_EQ(cells(1, 3, 8), std::string(" A\x1b\x01\x7f\x00Z ", 8));
    EXPECT_EQ(attribute_at(3, 3), attribute_);
    EXPECT_EQ(CURSOR_COLUMN(), 8U);
    EXPECT_EQ(CURSOR_ROW(), 3U);
    EXPECT_EQ(real_cursor(), std::make_pair(8U, 3U)); // set at the end of the statement
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
    clear_row(4);
    clear_row(5);
    PLACE_CURSOR(5, 4);
    // 8 steps back, 13 goes to column 1, 10 down a row, 7 does nothing.
    CONSOLE_WRITE(std::string_view("ab\bc\rX\ny\a!"));
    EXPECT_EQ(cells(1, 4, 7), "X   ac ");
    EXPECT_EQ(cells(1, 5, 4), " y! ");
    EXPECT_EQ(real_cursor(), std::make_pair(4U, 5U));
    CONSOLE_WRITELN("k");
    EXPECT_EQ(cells(4, 5, 1), "k");
    EXPECT_EQ(real_cursor(), std::make_pair(1U, 6U));
}

TEST_F(ConsoleTest, ANumberIsWrittenInDecimal) {
    clear_row(6);
    PLACE_CURSOR(1, 6);
    CONSOLE_WRITE(std::int32_t{-2147483647 - 1});
    CONSOLE_WRITE(std::int32_t{0});
    EXPECT_EQ(cells(1, 6, 13), "-21474836480 ");
}

TEST_F(ConsoleTest, TheLastColumnWrapsToTheNextRow) {
    const std::uint32_t width = CONSOLE_COLUMNS();
    clear_row(7);
    clear_row(8);
    PLACE_CURSOR(width - 1, 7);
    CONSOLE_WRITE(std::string_view("xyz"));
    EXPECT_EQ(cells(width - 1, 7, 2), "xy");
    EXPECT_EQ(cells(1, 8, 2), "z ");
    EXPECT_EQ(real_cursor(), std::make_pair(2U, 8U));
}

TEST_F(ConsoleTest, PlacesOutsideTheBufferAreIgnored) {
    PLACE_CURSOR(4, 9);
    PLACE_CURSOR(0, 9);
    PLACE_CURSOR(CONSOLE_COLUMNS() + 1, 9);
    PLACE_CURSOR(4, 0);
    PLACE_CURSOR(4, CONSOLE_ROWS() + 1);
    EXPECT_EQ(CURSOR_COLUMN(), 4U);
    EXPECT_EQ(CURSOR_ROW(), 9U);
    PLACE_CURSOR(CONSOLE_COLUMNS(), CONSOLE_ROWS());
    EXPECT_EQ(real_cursor(), std::make_pair(CONSOLE_COLUMNS(), CONSOLE_ROWS()));
}

TEST_F(ConsoleTest, ALineEndOnTheLastRowScrollsTheWholeBuffer) {
    const std::uint32_t rows = CONSOLE_ROWS();
    clear_row(rows - 1);
    clear_row(rows);
    PLACE_CURSOR(1, rows - 1);
    CONSOLE_WRITE(std::string_view("above"));
    PLACE_CURSOR(1, rows);
    CONSOLE_WRITE(std::string_view("last\r\nnew"));
    EXPECT_EQ(cells(1, rows - 2, 5), "above");
    EXPECT_EQ(cells(1, rows - 1, 5), "last ");
    EXPECT_EQ(cells(1, rows, 5), "new  "); // the new bottom row is blank but for the text
    EXPECT_EQ(attribute_at(10, rows), attribute_);
    EXPECT_EQ(CURSOR_ROW(), rows);
}

TEST_F(ConsoleTest, KeyEventsReadAsKeyCodes) {
    feed({
        key(true, 'A', 30, 'a'),
        key(false, 'A', 30, 'a'),
        key(true, kVkShift, 42, 0, SHIFT_PRESSED), // a modifier alone
        key(true, kVkF1, 59, 0),
        key(false, kVkF1, 59, 0),                   // extended: 0, 59
        key(true, VK_UP, 72, 0, ENHANCED_KEY),      // extended: 0, 72
        key(true, VK_RETURN, 28, 13, ENHANCED_KEY), // keypad Enter
        key(true, kVkEscape, 1, 27),
        key(true, kVkMenu, 56, 0, LEFT_ALT_PRESSED), // Alt, keypad 6 5: 65 on release
        key(true, kVkNumpad0 + 6, 77, 0, LEFT_ALT_PRESSED),
        key(true, kVkNumpad0 + 5, 76, 0, LEFT_ALT_PRESSED),
        key(false, kVkMenu, 56, 0),
    });
    EXPECT_EQ(read_keys(), (std::vector<int>{'a', 0, 59, 0, 72, 13, 27, 65}));
}

TEST_F(ConsoleTest, OtherEventsAreDroppedAndAnEmptyQueueHasNoKey) {
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    INPUT_RECORD mouse{};
    mouse.EventType = MOUSE_EVENT;
    feed({focus, mouse, key(false, 'B', 48, 'b')});
    EXPECT_FALSE(KEY_WAITING());
    feed({mouse, key(true, 'B', 48, 'b')});
    EXPECT_TRUE(KEY_WAITING());
    EXPECT_TRUE(KEY_WAITING()); // asking again keeps the key
    EXPECT_EQ(NEXT_KEY(), 'b');
    EXPECT_FALSE(KEY_WAITING());
}

TEST_F(ConsoleTest, NextKeyWaitsForAKeyToArrive) {
    std::thread typist([] {
        Sleep(50);
        feed({key(true, 'Q', 16, 'q')});
    });
    EXPECT_EQ(NEXT_KEY(), 'q');
    typist.join();
}

// The screen layer draws on the console window from its top-left corner, one call per run of
// changed cells; every byte is a cell, and the attribute byte is the cell's attribute.
TEST_F(ConsoleTest, TheScreenLayerDrawsItsCellsAndOnlyTheChangedOnes) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console_output(), &info));
    // A cell of the screen (0-based, as the screen layer counts) read back from the console.
    const auto shown = [&info](std::uint32_t column, std::uint32_t row) {
        return cell_at(info.srWindow.Left + column + 1U, info.srWindow.Top + row + 1U);
    };
    const auto index = [](std::uint32_t column, std::uint32_t row) {
        return static_cast<std::uint16_t>(row * SCREEN_COLUMNS() + column);
    };

    OPEN_SCREEN();
    const std::uint16_t columns = SCREEN_COLUMNS();
    const std::uint16_t rows = SCREEN_ROWS();
    ASSERT_GT(columns, 40);
    ASSERT_GT(rows, 3);
    EXPECT_EQ(shown(0, 0), 0x0720); // opening clears the window to blanks on attribute 7
    EXPECT_EQ(shown(columns - 1U, rows - 1U), 0x0720);

    const std::vector<std::uint16_t> drawn{0x1E41, 0x001B, 0x8F00, 0x4F7F, 0x0701};
    for (std::uint32_t i = 0; i < drawn.size(); ++i) SCREEN_CELLS(index(3 + i, 1), drawn[i]);
    SET_SCREEN_CURSOR(10, 1);
    REFRESH_SCREEN();
    for (std::uint32_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(shown(3 + i, 1), drawn[i]) << i;
    EXPECT_EQ(shown(2, 1), 0x0720);
    EXPECT_EQ(SHOWN_CELLS(index(3, 1)), 0x1E41);
    EXPECT_EQ(real_cursor(), std::make_pair(info.srWindow.Left + 11U, info.srWindow.Top + 2U));

    // A cell the layer did not change stays as the console has it; a full refresh sends it.
    const std::uint32_t far_column = 40;
    const char other = 'Q';
    DWORD done = 0;
    WriteConsoleOutputCharacterA(
        console_output(), &other, 1,
        COORD{static_cast<SHORT>(info.srWindow.Left + far_column), static_cast<SHORT>(info.srWindow.Top + 2)}, &done);
    SCREEN_CELLS(index(0, 2), 0x0758);
    REFRESH_SCREEN();
    EXPECT_EQ(shown(0, 2), 0x0758);
    EXPECT_EQ(shown(far_column, 2) & 0xFF, 'Q');
    REFRESH_SCREEN(true);
    EXPECT_EQ(shown(far_column, 2), 0x0720);
}

} // namespace
} // namespace platform
