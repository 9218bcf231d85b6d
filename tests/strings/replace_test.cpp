// Replacing the n-th occurrence from either end, cutting from the right, removing
// characters, reversing and swapping.
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace nuvel32;

namespace {

// A test text as the library's text type (std::string needs two conversions to get there).
ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

// 255 characters is the most a ShortString holds, so a replacement that makes this text longer
// must lose characters at the end. k254x leaves room for exactly one more.
const std::string k255x(255, 'x');
const std::string k254x(254, 'x');

// The texts are std::string rather than C strings so that a case can carry zero bytes and
// full-length texts. n is counted from 1 and is widened to std::size_t at the call, so it must not
// be negative.
struct Replace {
    int n;
    std::string pattern, replacement, text, expected;
};

using ReplaceRoutine = decltype(&SOSTITUISCILR);

// Both replace routines fit the one pointer type taken from SOSTITUISCILR, so a change to the
// parameters of either one stops this file compiling. A failing case doesn't end the loop, and the
// message spells out the call, because the reported line is the same for every row.
void check_table(ReplaceRoutine routine, const char* name, std::initializer_list<Replace> cases) {
    for (const auto& c : cases) {
        // Comparing views checks length as well as bytes, so a zero byte inside a result doesn't
        // end the comparison early.
        EXPECT_EQ(routine(static_cast<std::size_t>(c.n), ss(c.pattern), ss(c.replacement), ss(c.text)).view(),
                  c.expected)
            << name << "(" << c.n << ", \"" << c.pattern << "\", \"" << c.replacement << "\", \"" << c.text << "\")";
    }
}

// Occurrences may overlap: "aa" starts at 1, 2 and 3 in "aaaa", so n = 2 replaces characters 2 and
// 3 and gives "aXa". An n of 0, an n above the number of occurrences and an empty pattern all
// return the text unchanged. Growth is cut at the end: "yy" for the first of 255 x's makes 256
// characters, so one x drops off and 253 remain after "yy".
TEST(Sostituiscilr, ReplacesTheNthOccurrenceFromTheLeft) {
    check_table(SOSTITUISCILR, "SOSTITUISCILR",
                {
                    {1, "a", "X", "banana", "bXnana"},
                    {2, "a", "X", "banana", "banXna"},
                    {3, "a", "X", "banana", "bananX"},
                    {4, "a", "X", "banana", "banana"},
                    {0, "a", "X", "banana", "banana"},
                    {255, "a", "X", "banana", "banana"},
                    {2, "a", "b", "banana", "banbna"},
                    {2, "aa", "X", "aaaa", "aXa"},
                    {3, "aa", "X", "aaaa", "aaX"},
                    {2, "a", "", "banana", "banna"},
                    {1, "", "X", "banana", "banana"},
                    {1, "ana", "", "banana", "bna"},
                    {1, "banana", "", "banana", ""},
                    {1, "bananas", "X", "banana", "banana"},
                    {1, "A", "X", "banana", "banana"},
                    {1, "x", "yy", k255x, "yy" + std::string(253, 'x')},
                    {255, "x", "y", k255x, k254x + "y"},
                    {1, "x", "", "x", ""},
                    {1, std::string(1, '\0'), "\xff", std::string("a\0", 2), "a\xff"},
                });
}

// The same counting from the other end, overlaps included: in "aaaa" the third "aa" from the right
// starts at 1, giving "Xaa". When the last x of a full text becomes "yy", the 255 limit falls
// inside the replacement itself, so only its first "y" stays.
TEST(Sostituiscirl, ReplacesTheNthOccurrenceFromTheRight) {
    check_table(SOSTITUISCIRL, "SOSTITUISCIRL",
                {
                    {1, "a", "X", "banana", "bananX"},
                    {2, "a", "X", "banana", "banXna"},
                    {3, "a", "X", "banana", "bXnana"},
                    {4, "a", "X", "banana", "banana"},
                    {0, "a", "X", "banana", "banana"},
                    {1, "a", "XYZ", "banana", "bananXYZ"},
                    {1, "a", "", "banana", "banan"},
                    {2, "a", "b", "banana", "banbna"},
                    {2, "na", "XYZWVUTS", "banana", "baXYZWVUTSna"},
                    {2, "aa", "X", "aaaa", "aXa"},
                    {3, "aa", "X", "aaaa", "Xaa"},
                    {1, "x", "yy", k255x, k254x + "y"},
                    {255, "x", "y", k255x, "y" + k254x},
                    {1, "bananas", "X", "banana", "banana"},
                });
}

// The two directions differ here: SOSTITUISCILR leaves the text alone for an empty pattern, while
// this one appends the replacement once for any n from 1 up, never n times. Only what fits is
// added, so a text of 254 gains just the "X" and a text of 255 stays as it is.
TEST(Sostituiscirl, EmptyPatternAppendsTheReplacementOnce) {
    check_table(SOSTITUISCIRL, "SOSTITUISCIRL",
                {
                    {1, "", "XY", "abcdef", "abcdefXY"},
                    {2, "", "XY", "abcdef", "abcdefXY"},
                    {255, "", "XY", "abcdef", "abcdefXY"},
                    {0, "", "XY", "abcdef", "abcdef"},
                    {1, "", "XY", "", "XY"},
                    {1, "", "XY", k254x, k254x + "X"},
                    {1, "", "XY", k255x, k255x},
                });
}

// Marking a found occurrence must never make one that is not in the text.
TEST(Sostituisci, CountsOnlyOccurrencesThatAreInTheText) {
    // "aab" holds "ab" once, at position 2. Counting by dropping the found "a" would leave "ab"
    // behind and report a second occurrence, so n = 2 has to return the text untouched.
    check_table(SOSTITUISCILR, "SOSTITUISCILR",
                {
                    {2, "ab", "c", "aab", "aab"},
                    {1, "ab", "c", "aab", "ac"},
                });
    // The mirror case: "abb" holds "ab" only at 1, yet dropping the "b" of that match would form
    // "ab" again.
    check_table(SOSTITUISCIRL, "SOSTITUISCIRL",
                {
                    {2, "ab", "b", "abb", "abb"},
                    {1, "ab", "b", "abb", "bb"},
                });
}

// The position, counted from 1, names the last character taken: position 4 with count 2 takes
// characters 3 and 4, "cd". A count larger than the position is reduced to what lies before it, so
// 4 with 9 gives "abcd". A position past the end is not pulled back but yields an empty text, as
// does a position or count of zero or less.
TEST(Copyrl, TakesTheCharactersThatEndAtThePosition) {
    // These extremes catch arithmetic done in 16 bits: 3 minus -32768 is 32771, which no longer
    // fits there.
    constexpr int kMin = std::numeric_limits<std::int16_t>::min();
    constexpr int kMax = std::numeric_limits<std::int16_t>::max();
    struct Cut {
        std::string text;
        int position, count;
        std::string expected;
    };
    const Cut cases[] = {
        {"abcdef", 4, 2, "cd"},     {"abcdef", 4, 9, "abcd"},   {"abcdef", 6, 2, "ef"},
        {"abcdef", 7, 2, ""},       {"abcdef", 0, 2, ""},       {"abcdef", 4, 0, ""},
        {"abcdef", 4, -1, ""},      {"abcdef", 1, 1, "a"},      {"abcdef", 6, 6, "abcdef"},
        {"abcdef", -3, 5, ""},      {"abcdef", kMax, kMax, ""}, {"abcdef", 6, kMax, "abcdef"},
        {"abcdef", kMin, kMax, ""}, {"abcdef", 3, kMin, ""},    {"", 1, 1, ""},
        {k255x, 255, 255, k255x},   {k255x, 255, 1, "x"},       {k255x, 256, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COPYRL(ss(c.text), c.position, c.count).view(), c.expected)
            << "COPYRL(\"" << c.text << "\", " << c.position << ", " << c.count << ")";
    }
}

// The first argument is a set, not a sequence: order and repeats don't matter, so "aa" strips the
// same as "a". Matching is by exact byte, with case significant, and an empty set removes nothing.
TEST(Freechar, RemovesEveryCharacterOfTheSet) {
    struct Strip {
        std::string chars, text, expected;
    };
    // Texts with zero bytes are given an explicit length, since a plain literal would end at the
    // first one. The "\xff" literal is split before the "a" because a hex escape takes in every
    // hex digit that follows it.
    const Strip cases[] = {
        {"ac", "abcabc", "bb"},
        {"", "abcabc", "abcabc"},
        {"aa", "banana", "bnn"},
        {"xyz", "abc", "abc"},
        {"abc", "cab", ""},
        {"A", "aA", "a"},
        {std::string(1, '\0'), std::string("\0a\0b\0", 5), "ab"},
        {"\xff",
         "\xff"
         "a\xff",
         "a"},
        {"x", k255x, ""},
        {"y", k255x, k255x},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FREECHAR(ss(c.chars), ss(c.text)).view(), c.expected)
            << "FREECHAR(\"" << c.chars << "\", \"" << c.text << "\")";
}

TEST(Reverse, ReversesInPlaceAndAsACopy) {
    // Codes 0 to 254 give 255 different bytes, which fills a text exactly. As no byte repeats, any
    // one that lands in the wrong place shows up.
    std::string all_bytes;
    for (int code = 0; code < 255; ++code) all_bytes += static_cast<char>(code);
    const std::string all_reversed(all_bytes.rbegin(), all_bytes.rend());
    struct Flip {
        std::string text, expected;
    };
    // Odd and even lengths are both here because an odd text has a middle character that must stay
    // put.
    const Flip cases[] = {
        {"abc", "cba"}, {"", ""}, {"a", "a"}, {"ab", "ba"}, {"abcd", "dcba"}, {all_bytes, all_reversed},
    };
    for (const auto& c : cases) {
        ShortString text = ss(c.text);
        REVERSE(text);
        EXPECT_EQ(text.view(), c.expected);
        // FREVERSE must return the reversed text and leave its argument as it was, so the original
        // is compared again afterwards.
        const ShortString original = ss(c.text);
        EXPECT_EQ(FREVERSE(original).view(), c.expected);
        EXPECT_EQ(original.view(), c.text);
    }
}

TEST(Exchange, EveryOverloadSwapsTheTwoValues) {
    // The distance between the two extremes is 65535, which 16 bits can't hold as a signed value,
    // so a swap by subtraction in that type would go wrong.
    std::int16_t s1 = -32768, s2 = 32767;
    EXCHANGE(s1, s2);
    EXPECT_EQ(s1, 32767);
    EXPECT_EQ(s2, -32768);

    std::int32_t l1 = std::numeric_limits<std::int32_t>::min(), l2 = 7;
    EXCHANGE(l1, l2);
    EXPECT_EQ(l1, 7);
    EXPECT_EQ(l2, std::numeric_limits<std::int32_t>::min());

    std::uint8_t b1 = 0, b2 = 255;
    EXCHANGE(b1, b2);
    EXPECT_EQ(b1, 255);
    EXPECT_EQ(b2, 0);

    char c1 = 'a', c2 = '\xff';
    EXCHANGE(c1, c2);
    EXPECT_EQ(c1, '\xff');
    EXPECT_EQ(c2, 'a');

    // The longest text against the empty one: the length has to move along with the characters in
    // both directions.
    ShortString t1 = ss(k255x), t2("");
    EXCHANGE(t1, t2);
    EXPECT_EQ(t1.view(), "");
    EXPECT_EQ(t2.view(), k255x);

    // Both arguments are one object, so a swap that clears or overwrites one side before saving it
    // would lose the text.
    ShortString same("abc");
    EXCHANGE(same, same);
    EXPECT_EQ(same.view(), "abc");
}

} // namespace
