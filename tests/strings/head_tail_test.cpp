// Head/tail splitting and its two helpers, FDELETE and SINGLE.
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <string>

using namespace nuvel32;

namespace {

// One row of the table: the input, its set of separator characters and the two expected parts.
// Head followed by tail gives the text back in every row.
struct Cut {
    const char* text;
    const char* separators;
    const char* head;
    const char* tail;
};

// The cut falls before the first separator found from the second character on, so a leading
// separator stays in the head: "/I/C65" gives "/I" and "/C65". Separators form a set in which
// order and repeats do not matter but case does. With no cut the whole text is the head.
TEST(TestaCoda, CutsBeforeEachSeparator) {
    const Cut cases[] = {
        {"/I/C65", "/", "/I", "/C65"}, {"/I", "/", "/I", ""},
        {"12/C65", "/", "12", "/C65"}, {"/C", "/", "/C", ""},
        {"//", "/", "/", "/"},         {"///", "/", "/", "//"},
        {"/", "/", "/", ""},           {"", "/", "", ""},
        {"12/", "/", "12", "/"},       {"12//C", "/", "12", "//C"},
        {"A/B/C", "/", "A", "/B/C"},   {"/A/B/C", "/", "/A", "/B/C"},
        {"a-b/c", "/-", "a", "-b/c"},  {"a-b/c", "-/", "a", "-b/c"},
        {"a-b/c", "/", "a-b", "/c"},   {"a-b/c", "//", "a-b", "/c"},
        {"a/b", "", "a/b", ""},        {"x", "x", "x", ""},
        {"abc", "/", "abc", ""},       {"a/B", "b", "a/B", ""},
        {" /x", "/", " ", "/x"},
    };
    for (const auto& c : cases) {
        // Both outputs start filled, so a part that should come back empty, such as the tail of
        // "/I", cannot pass by being left untouched.
        ShortString head("garbage"), tail("garbage");
        TESTA_CODA(c.text, c.separators, head, tail);
        EXPECT_EQ(head.view(), c.head) << '"' << c.text << "\" at \"" << c.separators << '"';
        EXPECT_EQ(tail.view(), c.tail) << '"' << c.text << "\" at \"" << c.separators << '"';
    }
}

// The inputs are read in place, so each may be one of the output variables.
TEST(TestaCoda, InputsMayBeTheOutputVariables) {
    ShortString text("12/C65/I"), tail;
    // Here the text is also the head. Storing "12" must not destroy "/C65/I" before the tail is
    // taken from it.
    TESTA_CODA(text, "/", text, tail);
    EXPECT_EQ(text.view(), "12");
    EXPECT_EQ(tail.view(), "/C65/I");

    ShortString head, rest("12/C65/I");
    TESTA_CODA(rest, "/", head, rest);
    EXPECT_EQ(head.view(), "12");
    EXPECT_EQ(rest.view(), "/C65/I");

    ShortString separators("-"), other;
    TESTA_CODA("a-b/c", separators, separators, other);
    EXPECT_EQ(separators.view(), "a");
    EXPECT_EQ(other.view(), "-b/c");
}

TEST(TestaCoda, RepeatedCuttingSeesEverySeparatorOnceAtTheFrontOfAHead) {
    ShortString text("12/C65//I/"), head, tail;
    std::string heads;
    // Each round takes at least one character off the text, which is what ends the loop. The
    // assertion leaves the test if a head is empty, since the text might then never shrink.
    while (!text.empty()) {
        TESTA_CODA(text, "/", head, tail);
        ASSERT_FALSE(head.empty());
        heads += std::string(head.view()) + "|";
        text = tail;
    }
    EXPECT_EQ(heads, "12|/C65|/|/I|/|");
}

TEST(TestaCoda, SeparatorInTheLastOf255PositionsCuts) {
    const ShortString text(std::string(254, 'a') + "/");
    ShortString head, tail;
    TESTA_CODA(text, "/", head, tail);
    EXPECT_EQ(head.view(), std::string(254, 'a'));
    EXPECT_EQ(tail.view(), "/");

    // 1 + 253 + 1 characters fill all 255 positions. The leading separator is passed over, so the
    // cut comes at the last position and the head has 254 characters.
    const ShortString leading("/" + std::string(253, 'a') + "/");
    TESTA_CODA(leading, "/", head, tail);
    EXPECT_EQ(head.size(), 254u);
    EXPECT_EQ(tail.view(), "/");
}

TEST(Fdelete, ClampsIndexAndCount) {
    // Positions count from 1, and the range index to index + count - 1 is clipped to the text.
    // Index 0 with count 3 covers positions 0 to 2 and removes only "ab"; index -5 with count 3
    // ends at -3 and removes nothing.
    const struct {
        int index, count;
        const char* result;
    } cases[] = {
        {2, 3, "aef"},    {0, 3, "cdef"},    {-1, 3, "bcdef"}, {5, 10, "abcd"},           {7, 1, "abcdef"},
        {2, 0, "abcdef"}, {-5, 3, "abcdef"}, {1, 32767, ""},   {-32768, 32767, "abcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FDELETE("abcdef", c.index, c.count).view(), c.result) << c.index << "," << c.count;
}

TEST(Single, KeepsFirstOccurrenceOfEachCharacter) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"banana", "ban"}, {"mississippi", "misp"}, {"aabbcc", "abc"}, {"", ""}, {"aAa", "aA"},
    };
    for (const auto& c : cases) EXPECT_EQ(SINGLE(c.text).view(), c.result) << c.text;

    std::string all;
    // Byte 0 is left out so that the 255 different characters exactly fill a ShortString; the last
    // check covers zero bytes on their own.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(SINGLE(ShortString(all)).view(), all);
    EXPECT_EQ(SINGLE(ShortString(std::string(255, '\0'))).view(), std::string(1, '\0'));
}

} // namespace
