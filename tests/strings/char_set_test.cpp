// Texts as sets (union and intersection), the ASCII character classes, BOOL and the
// zero-terminated copy.
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace nuvel32;

namespace {

// A test text as the library's text type (std::string needs two conversions to get there).
ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

// count distinct characters starting at code first.
std::string distinct(int first, int count) {
    std::string text;
    for (int code = first; code < first + count; ++code) text += static_cast<char>(code);
    return text;
}

TEST(Union, DistinctCharactersOfAThenThoseOfB) {
    struct Sets {
        std::string a, b, expected;
    };
    const Sets cases[] = {
        {"abca", "dbe", "abcde"},
        {"aab", "", "ab"},
        {"", "bba", "ba"},
        {"", "", ""},
        {"abc", "cba", "abc"},
        {"aA", "Aa", "aA"},
        {distinct(0, 150), distinct(0, 120), ""},                 // 270 > 255, though the union is 150
        {distinct(0, 129), distinct(129, 126), distinct(0, 255)}, // exactly 255
        {distinct(0, 129), distinct(129, 127), ""},               // 256
        {distinct(0, 129) + distinct(0, 129), distinct(129, 126), distinct(0, 255)}, // repeats do not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(UNION(ss(c.a), ss(c.b)).view(), c.expected) << "UNION(\"" << c.a << "\", \"" << c.b << "\")";
}

TEST(Intersection, CommonCharactersInTheOrderOfTheSmallerSet) {
    struct Sets {
        std::string a, b, expected;
    };
    const Sets cases[] = {
        {"abcd", "dbx", "db"},
        {"dbx", "abcd", "db"},
        {"bad", "dab", "bad"},
        {"aabbcc", "cb", "cb"},
        {"", "abc", ""},
        {"abc", "", ""},
        {"abc", "xyz", ""},
        {"aA", "A", "A"},
        // Built from a list of characters: GCC 12 at -O3 warns (-Wrestrict, a false alarm) on
        // a literal added to a std::string in front.
        {distinct(0, 255), std::string{'\xff', '\0'}, std::string(1, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(INTERSECTION(ss(c.a), ss(c.b)).view(), c.expected)
            << "INTERSECTION(\"" << c.a << "\", \"" << c.b << "\")";
}

TEST(CharacterClasses, ArePlainAsciiOverAllBytes) {
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool capital = code >= 'A' && code <= 'Z';
        const bool small = code >= 'a' && code <= 'z';
        EXPECT_EQ(LETTERS(c), capital || small) << code;
        EXPECT_EQ(DIGITS(c), code >= '0' && code <= '9') << code;
        EXPECT_EQ(LOWCASE(c), capital ? static_cast<char>(code + 32) : c) << code;
    }
    EXPECT_EQ(LOWCASE('A'), 'a');
    EXPECT_EQ(LOWCASE('Z'), 'z');
    for (char c : {'@', '[', '`', '{'}) EXPECT_FALSE(LETTERS(c)) << c;
    for (char c : {'/', ':'}) EXPECT_FALSE(DIGITS(c)) << c;
}

TEST(Bool, GivesOneOrZero) {
    EXPECT_EQ(BOOL(true), 1);
    EXPECT_EQ(BOOL(false), 0);
}

TEST(Stringtopchar, CopiesTheTextAndAZeroByte) {
    const char* empty = STRINGTOPCHAR("");
    EXPECT_EQ(empty[0], '\0');

    const std::string long_text(255, 'q');
    const char* copy = STRINGTOPCHAR(ss(long_text));
    EXPECT_EQ(std::string_view(copy, 255), long_text);
    EXPECT_EQ(copy[255], '\0');

    const std::string inner_zero("ab\0cd", 5);
    const char* with_zero = STRINGTOPCHAR(ss(inner_zero));
    EXPECT_EQ(std::string_view(with_zero, 6), std::string_view("ab\0cd\0", 6));
    EXPECT_EQ(std::strlen(with_zero), 2u);
}

TEST(Stringtopchar, BufferOutlivesTheCallUntilTheNextOne) {
    const char* first = STRINGTOPCHAR("first");
    EXPECT_STREQ(first, "first");
    const char* second = STRINGTOPCHAR("2nd");
    EXPECT_STREQ(second, "2nd");
}

} // namespace
