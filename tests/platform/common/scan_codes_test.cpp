// Scan codes of the keys that type ASCII bytes.
#include "common/scan_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Codes run on along each letter row, so a key's place in the string gives its code: 'p' is at 9,
// hence 16 + 9 = 25.
TEST(ScanCodes, LettersAndDigits) {
    const std::string row1 = "qwertyuiop";
    for (std::size_t i = 0; i < row1.size(); ++i) {
        EXPECT_EQ(scan_code_of(row1[i]), 16 + i) << row1[i];
    }
    const std::string row2 = "asdfghjkl";
    for (std::size_t i = 0; i < row2.size(); ++i) {
        EXPECT_EQ(scan_code_of(row2[i]), 30 + i) << row2[i];
    }
    const std::string row3 = "zxcvbnm";
    for (std::size_t i = 0; i < row3.size(); ++i) {
        EXPECT_EQ(scan_code_of(row3[i]), 44 + i) << row3[i];
    }
    // A digit from 1 to 9 has its value plus one; 0 sits after 9 on the keyboard and gets 11, not
    // 1.
    EXPECT_EQ(scan_code_of('1'), 2);
    EXPECT_EQ(scan_code_of('9'), 10);
    EXPECT_EQ(scan_code_of('0'), 11);
}

TEST(ScanCodes, PunctuationAndControlKeysOnTheUsLayout) {
    struct Row {
        char c;
        int scan_code;
    };
    // Shifted signs share their key's code, as '_' and '-' do with 12. Control bytes give the key
    // typed with Ctrl: '\x01' is 30, the code of 'a'.
    const Row rows[] = {
        {' ', 57}, {'\r', 28},   {'\n', 28},   {'\t', 15},   {'\b', 14},   {'\x7f', 14}, {'\x1b', 1}, {'\0', 3},
        {'-', 12}, {'_', 12},    {'=', 13},    {'+', 13},    {'[', 26},    {'{', 26},    {']', 27},   {'}', 27},
        {';', 39}, {':', 39},    {'\'', 40},   {'"', 40},    {'`', 41},    {'~', 41},    {'\\', 43},  {'|', 43},
        {',', 51}, {'<', 51},    {'.', 52},    {'>', 52},    {'/', 53},    {'?', 53},    {'!', 2},    {'@', 3},
        {')', 11}, {'\x01', 30}, {'\x1a', 44}, {'\x1c', 43}, {'\x1f', 12},
    };
    for (const Row& row : rows) {
        // Printed as a number, since control bytes would be unreadable in a failure message.
        EXPECT_EQ(scan_code_of(row.c), row.scan_code) << static_cast<int>(row.c);
    }
    // A byte beyond ASCII has no key and gives 0. Where char is signed it arrives as -126, so it
    // can't index a table unchecked.
    EXPECT_EQ(scan_code_of(static_cast<char>(0x82)), 0);
}

} // namespace
} // namespace platform
