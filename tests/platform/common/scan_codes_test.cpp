// Scan codes of the keys that type letters and digits.
#include "common/scan_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Steps through the letter rows from left to right and expects codes rising by one from the row's
// first key, so p, nine keys after q, gives 25.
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
    EXPECT_EQ(scan_code_of('1'), 2);
    EXPECT_EQ(scan_code_of('9'), 10);
    // The 0 key follows 9, so it gives 11, not 1.
    EXPECT_EQ(scan_code_of('0'), 11);
    EXPECT_EQ(scan_code_of('-'), 0);
}

} // namespace
} // namespace platform
