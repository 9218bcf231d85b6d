// The library's public headers after <windows.h>'s min and max macros: they compile, and
// the routines that cut texts with a minimum still cut them.
#include <gtest/gtest.h> // (before the macros, which its own headers would not survive)

#include <string>

#include "windows_min_max.h"

#include <nuvel32/nuvel32.h>

namespace {

TEST(WindowsMinMax, HeadersCompileAndTextsStillCut) {
    EXPECT_EQ(min(2, 3), 2); // the macros stay in force
    EXPECT_EQ(max(2, 3), 3);
    const nuvel32::ShortString longest(std::string(300, 'x'));
    EXPECT_EQ(longest.size(), nuvel32::ShortString::kMaxLength);
    nuvel32::ShortString text("abc");
    text.resize(1000);
    EXPECT_EQ(text.size(), nuvel32::ShortString::kMaxLength);
}

} // namespace
