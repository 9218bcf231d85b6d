// ShortString: construction, the 255-character cut, and the rules for taking part of a
// text, deleting and inserting.
#include <nuvel32/short_string.h>

#include <gtest/gtest.h>

#include <string>

using nuvel32::ShortString;

namespace {

const std::string k300(300, 'x');

TEST(ShortString, CutsEveryWayInAt255Characters) {
    EXPECT_EQ(ShortString(k300.c_str()).size(), 255u);
    EXPECT_EQ(ShortString(std::string_view(k300)).size(), 255u);
    EXPECT_EQ(ShortString(300, 'y').view(), std::string(255, 'y'));

    ShortString s(std::string(250, 'a'));
    s += ShortString("bcdefgh");
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.view().substr(250), "bcdef");
    s += 'z';
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ((ShortString(std::string(200, 'a')) + ShortString(std::string(200, 'b'))).size(), 255u);
}

TEST(ShortString, HoldsAnyByteIncludingZero) {
    const char bytes[] = {'a', '\0', '\x1b', '\xff'};
    ShortString s(std::string_view(bytes, 4));
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at(2), '\0');
    EXPECT_EQ(s.at(4), '\xff');
    EXPECT_EQ(ShortString(static_cast<const char*>(nullptr)).size(), 0u);
    EXPECT_NE(ShortString("ab"), ShortString("abc"));
}

struct CopyCase { int start, count; const char* result; };

TEST(ShortString, CopyClampsStartAndCount) {
    const ShortString text("abcdef");
    const CopyCase cases[] = {
        {1, 3, "abc"}, {0, 3, "abc"}, {-7, 2, "ab"}, {4, 100, "def"},
        {6, 1, "f"},   {7, 1, ""},    {300, 1, ""},  {2, 0, ""}, {2, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text.copy(c.start, c.count).view(), c.result) << c.start << "," << c.count;
}

TEST(ShortString, RemoveDeletesNothingPastTheEnd) {
    const CopyCase cases[] = {
        {2, 3, "aef"}, {5, 10, "abcd"}, {7, 1, "abcdef"}, {1, 6, ""},
        {0, 2, "abcdef"}, {3, 0, "abcdef"}, {3, -2, "abcdef"},
    };
    for (const auto& c : cases) {
        ShortString text("abcdef");
        text.remove(c.start, c.count);
        EXPECT_EQ(text.view(), c.result) << c.start << "," << c.count;
    }
}

TEST(ShortString, InsertPutsTextBeforePositionAndCutsAt255) {
    const struct { int pos; const char* result; } cases[] = {
        {1, "XYabc"}, {0, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"},
    };
    for (const auto& c : cases) {
        ShortString text("abc");
        text.insert(c.pos, "XY");
        EXPECT_EQ(text.view(), c.result) << c.pos;
    }
    // Too long: the end of the text goes first, then the end of the inserted text.
    ShortString text(std::string(250, 'a') + "bc");
    text.insert(251, "0123456789");
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.view().substr(248), "aa01234");
}

} // namespace
