// The printer channel on Windows: files get the buffered lines at the close, character
// devices one write per line, and failed opens map Windows error numbers to status codes.
#include "win32/printer.h"

#include <platform/console.h>

#include <gtest/gtest.h>
#include <support/temp_dir.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Win32Printer, AFileGetsTheBufferedLinesWhenTheChannelCloses) {
    const support::TempDir dir("printer");
    const std::string path = dir.path("lines.out");
    std::ofstream(path) << "old contents, truncated by the open";
    ASSERT_EQ(printer_open(path.c_str()), 0);
    EXPECT_FALSE(printer_is_device());
    for (int i = 0; i < 3; ++i) PRINTER_LINE('*');
    EXPECT_EQ(support::read_file(path), ""); // held in the 256-byte buffer
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(support::read_file(path), "*\r\n*\r\n*\r\n");
    // A full buffer is handed over at once.
    ASSERT_EQ(printer_open(path.c_str()), 0);
    for (int i = 0; i < 86; ++i) PRINTER_LINE('.');
    EXPECT_EQ(support::read_file(path).size(), 256U);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(support::read_file(path).size(), 258U);
}

TEST(Win32Printer, ACharacterDeviceTakesEachLineAtOnce) {
    ASSERT_EQ(printer_open("NUL"), 0);
    EXPECT_TRUE(printer_is_device());
    PRINTER_LINE('x');
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
    EXPECT_EQ(printer_close(), 0);
}

TEST(Win32Printer, ALineWithoutAnOpenChannelIsRefused) {
    printer_close();
    PRINTER_LINE('x');
    EXPECT_EQ(TAKE_IO_STATUS(), 103);
    EXPECT_EQ(TAKE_IO_STATUS(), 0);
}

TEST(Win32Printer, FailedOpensGiveTheErrorNumberAsStatus) {
    EXPECT_EQ(printer_open("C:\\no such folder here\\file"), 3); // path not found
    const support::TempDir dir("printer");
    const std::string path = dir.path("held.out");
    HANDLE held = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(printer_open(path.c_str()), 5); // sharing violation (32) reads as access denied
    CloseHandle(held);
}

TEST(Win32Printer, WindowsErrorNumbersMapToStatusCodes) {
    struct Case {
        std::uint32_t error;
        std::uint16_t status;
    };
    const std::vector<Case> cases = {
        {2, 2},    {3, 3},    {4, 4},  {5, 5},   {18, 18},   {19, 150}, // write protected
        {21, 152}, {31, 162}, {32, 5}, {33, 33}, {123, 123},
    };
    for (const Case& c : cases) EXPECT_EQ(status_of_open_error(c.error), c.status) << c.error;
}

} // namespace
} // namespace platform
