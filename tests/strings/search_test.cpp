// The search routines: backward search within a limit, forward search from a start, the
// same two with "?" as a wildcard, and counting.
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <string>

using namespace nuvel32;

namespace {

// A test text as the library's text type (std::string needs two conversions to get there).
ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

const std::string k255x(255, 'x');
const std::string k254x(254, 'x');
// The length is passed because a zero byte would otherwise end the literal at once and leave an
// empty pattern.
const std::string kZero(1, '\0');
// Four characters, with zero bytes at positions 2 and 4, so a search that stopped at the first
// zero byte would miss the second.
const std::string kZeros("a\0b\0", 4);

// Expected positions count from 1, which leaves 0 free to mean that nothing was found.
struct Search {
    std::string pattern;
    std::string text;
    int byte; // start position or limit
    int expected;
};

using SearchRoutine = decltype(&POSSTART);

// POSRL, POSJOLLY and POSJOLLYRL must share the signature of POSSTART for this to compile. The
// third argument is a start for the forward routines and a limit for the backward ones, so the
// same number means different things in different tables.
void check_table(SearchRoutine routine, const char* name, std::initializer_list<Search> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(routine(ss(c.pattern), ss(c.text), static_cast<std::size_t>(c.byte)), c.expected)
            << name << "(\"" << c.pattern << "\", \"" << c.text << "\", " << c.byte << ")";
    }
}

// The whole match must lie within the limit, not just its first character. In "xxabyyab" the
// pattern stands at 3 to 4 and 7 to 8, so limit 8 gives 7, limit 7 falls back to 3, and limit 3
// gives 0. A limit beyond the end acts as the text's length. Here "*" is an ordinary character.
TEST(Posrl, FindsTheLastOccurrenceEndingWithinTheLimit) {
    check_table(POSRL, "POSRL",
                {
                    {"ab", "xxabyyab", 255, 7}, {"ab", "xxabyyab", 8, 7},      {"ab", "xxabyyab", 7, 3},
                    {"ab", "xxabyyab", 5, 3},   {"ab", "xxabyyab", 3, 0},      {"ab", "xxabyyab", 0, 0},
                    {"ab", "xxabyyab", 1, 0},   {"aa", "aaaa", 255, 3},        {"abcd", "abc", 255, 0},
                    {"x", k255x, 255, 255},     {"x", k255x, 254, 254},        {"x", k255x, 1, 1},
                    {"x", k255x, 0, 0},         {"ab", "AB", 255, 0},          {"*", "a*b*", 255, 4},
                    {"x", "", 255, 0},          {"xy", k254x + "y", 255, 254}, {"xy", k254x + "y", 254, 0},
                    {kZero, kZeros, 255, 4},    {kZero, kZeros, 3, 2},         {"\xff", "\xff\xff", 255, 2},
                });
}

// The result is the smaller of limit and text length, plus one: "abc" with limit 2 gives 3, and
// with 255 gives 4. It can therefore point one past the last character, so a caller must not read
// the text there without a check.
TEST(Posrl, EmptyPatternStandsJustPastTheSearchedPart) {
    check_table(POSRL, "POSRL",
                {
                    {"", "abc", 255, 4},
                    {"", "abc", 2, 3},
                    {"", "abc", 0, 1},
                    {"", "", 255, 1},
                    {"", k255x, 254, 255},
                    {"", k254x, 255, 255},
                    {"", k255x, 255, 0}, // 256 does not fit in a byte: none
                });
}

// The start is itself a candidate, and 0 behaves as 1. A match has to fit in what remains: in
// "abxab" start 4 finds the second "ab", while start 5 sees only "b" and gives 0. An empty pattern
// gives 0 here, unlike in POSRL.
TEST(Posstart, FindsTheFirstOccurrenceAtOrAfterTheStart) {
    check_table(POSSTART, "POSSTART",
                {
                    {"ab", "abxab", 1, 1},
                    {"ab", "abxab", 2, 4},
                    {"ab", "abxab", 0, 1},
                    {"ab", "abxab", 4, 4},
                    {"ab", "abxab", 5, 0},
                    {"ab", "abxab", 6, 0},
                    {"ab", "abxab", 255, 0},
                    {"", "abxab", 1, 0},
                    {"", "", 0, 0},
                    {"x", k255x, 255, 255},
                    {"xx", k255x, 255, 0},
                    {"xx", k255x, 254, 254},
                    {"a", "A", 1, 0},
                    {"abxabx", "abxab", 1, 0},
                    {kZero, kZeros, 0, 2},
                    {kZero, kZeros, 3, 4},
                    {"\xff", "a\xff", 1, 2},
                });
}

TEST(Posjolly, QuestionMarkStandsForAnyOneCharacter) {
    check_table(POSJOLLY, "POSJOLLY",
                {
                    {"a?c", "xxabcx", 1, 3},
                    {"a?c", "abcxadc", 2, 5},
                    {"a?c", "abcxadc", 0, 1},
                    {"a?c", "abcxadc", 6, 0},
                    {"??", "abc", 1, 1},
                    {"??", "abc", 2, 2},
                    {"??", "abc", 3, 0},
                    {"*", "a*b", 1, 2},
                    {"A", "a", 1, 0},
                    {"?", "", 0, 0},
                    {"", "abc", 1, 0},
                    {"", k255x, 1, 0},
                    {"?x", k255x, 254, 254},
                    {"?x", k255x, 255, 0},
                    {"x?", "axbx?", 1, 2},
                    {"?b?", "aab?b", 1, 2},
                    {"abc", "xabcabc", 3, 5},
                    {"?\xff", "\xff\xff", 1, 1},
                    {"?" + kZero, kZeros, 1, 1},
                    {"b?", kZeros, 1, 3},
                });
}

// Only a "?" in the pattern is a wildcard; one in the text is an ordinary character. In "b?a?" the
// pattern "a?" skips position 2, because the text's "?" doesn't stand for an "a", and matches at
// 3.
TEST(Posjolly, FindsTheLeftmostMatchAlsoWhenTheTextHoldsQuestionMarks) {
    check_table(POSJOLLY, "POSJOLLY",
                {
                    {"a?c", "xabca?c", 1, 2},
                    {"a?c", "xabca?c", 3, 5},
                    {"a?", "b?a?", 1, 3},
                    {"?", "??", 2, 2},
                    {"??c", "?xc?c", 1, 1},
                });
}

// As with POSRL, the match must end within the limit: "a?c" stands at 1 to 3 and 5 to 7 of
// "abcxadcx", so limit 7 gives 5 and limit 6 gives 1. The empty pattern is where the two part:
// this routine gives 0, not the position past the end.
TEST(Posjollyrl, FindsTheLastMatchEndingWithinTheLimit) {
    check_table(POSJOLLYRL, "POSJOLLYRL",
                {
                    {"a?c", "abcxadcx", 255, 5},   {"a?c", "abcxadcx", 7, 5},   {"a?c", "abcxadcx", 6, 1},
                    {"a?c", "abcxadcx", 0, 0},     {"a?c", "abcxa?cx", 255, 5}, {"??", "abc", 255, 2},
                    {"??", "abc", 2, 1},           {"??", "abc", 1, 0},         {"abcd", "abc", 255, 0},
                    {"x", k255x, 255, 255},        {"y", k255x, 255, 0},        {"y", k255x, 254, 0},
                    {"?", k255x, 254, 254},        {"", "abc", 255, 0},         {"", "", 255, 0},
                    {"ab", "abab", 255, 3},        {"?b", "ab?b", 255, 3},      {"?" + kZero, kZeros, 255, 3},
                    {kZero + "?", kZeros, 255, 2},
                });
}

// The flag decides what the number means: a start when true, a limit when false. For "." in
// "a.b.c", with dots at 2 and 4, the value 3 counts only the second dot from the start and only
// the first within the limit. Overlaps count, so "aba" occurs twice in "ababa", and a match
// crossing the limit does not: "ab" in "abab" with limit 3 gives 1.
TEST(Conta, CountsOverlappingOccurrencesInTheSearchedPart) {
    const std::string two_ff = "\xff\xff";
    const std::string zeros("\0a\0", 3);
    struct Count {
        std::string pattern, text;
        int byte;
        bool from_start;
        int expected;
    };
    // The 255 x's check the largest counts: 255 for "x", but 254 for "xx", since the last
    // character can't begin a pair. An empty pattern counts as 0 in both modes.
    const Count cases[] = {
        {".", "a.b.c", 1, true, 2},
        {".", "a.b.c", 0, true, 2},
        {".", "a.b.c", 3, true, 1},
        {".", "a.b.c", 3, false, 1},
        {".", "a.b.c", 0, false, 0},
        {"aa", "aaaa", 255, false, 3},
        {"ab", "aab", 255, false, 1},
        {"ab", "a", 255, false, 0},
        {"abc", "a", 255, false, 0},
        {"", "abc", 255, false, 0},
        {"", "abc", 1, true, 0},
        {"x", k255x, 255, false, 255},
        {"x", k255x, 1, true, 255},
        {"x", k255x, 255, true, 1},
        {"xx", k255x, 255, false, 254},
        {"ab", "xyz", 9, true, 0},
        {"ab", "abab", 3, false, 1},
        {"ab", "abab", 4, false, 2},
        {two_ff.substr(0, 1), two_ff, 1, true, 2},
        {std::string(1, '\0'), zeros, 1, true, 2},
        {"ba", "bbaa", 1, true, 1},
        {"aba", "ababa", 1, true, 2},
        {"aba", "ababa", 3, true, 1},
        {"aba", "ababa", 4, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CONTA(ss(c.pattern), ss(c.text), static_cast<std::size_t>(c.byte), c.from_start), c.expected)
            << "CONTA(\"" << c.pattern << "\", \"" << c.text << "\", " << c.byte << ", " << c.from_start << ")";
    }
}

} // namespace
