// The library as a program written with the standard library's habits uses it: the same
// loops as over std::string, positions that are plain numbers, a cut at 255 that a caller
// can detect, and results that go into std::string.
#include <nuvel32/paths.h>
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iomanip>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include <version>
#if defined(__cpp_lib_ranges)
#  include <ranges>
#endif

using namespace nuvel32;

namespace {

// None is longer than 255, so ShortString and TextView hold every text whole and can be compared
// with the uncut std::string. The one with a zero byte is given its length so that the byte stays
// in.
const std::string kTexts[] = {"", "a", "abc", std::string("a\0\xff\x1b", 4), std::string(255, 'z')};

// ---- access ---------------------------------------------------------------------------

// Reads every character with the loop a std::string user writes, through at() and [].
template <typename Text>
std::string bytes_by_index(const Text& text) {
    // Each character is added twice, once from at() and once from the brackets, so a disagreement
    // between the two changes the result.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text.at(i);
        out += text[i];
    }
    return out;
}

TEST(StandardHabits, IndexLoopsReadTheSameBytesAsOverStdString) {
    for (const std::string& text : kTexts) {
        const ShortString short_text(text);
        // The view reads from text, which lives until the end of this pass of the loop.
        const TextView view(text);
        EXPECT_EQ(bytes_by_index(short_text), bytes_by_index(text)) << text;
        EXPECT_EQ(bytes_by_index(view), bytes_by_index(text)) << text;
        EXPECT_EQ(std::string(short_text.begin(), short_text.end()), text);
        // One past the end is refused as std::string::at refuses it.
        EXPECT_THROW((void)text.at(text.size()), std::out_of_range);
        EXPECT_THROW((void)short_text.at(text.size()), std::out_of_range);
        EXPECT_THROW((void)view.at(text.size()), std::out_of_range);
        // Adding one to the largest std::size_t wraps to 0, so a bounds test written as index + 1
        // <= size would let this index through.
        EXPECT_THROW((void)short_text.at(std::numeric_limits<std::size_t>::max()), std::out_of_range);
    }
}

// On a text that isn't const, at() yields a reference to the stored character. The failed write at
// index 3 must throw before it touches anything, which the last comparison confirms.
TEST(StandardHabits, AtWritesInPlaceLikeStdString) {
    ShortString text("abc");
    text.at(1) = 'X';
    EXPECT_EQ(text, "aXc");
    EXPECT_THROW(text.at(3) = 'Y', std::out_of_range);
    EXPECT_EQ(text, "aXc");
}

TEST(StandardHabits, AtPositionCountsFromOneAsTheRoutinesDo) {
    const ShortString text("abc");
    // The search gives 3, and at_position takes it as it is; at() and the brackets would need
    // found - 1.
    const std::size_t found = POSSTART("c", text, 1);
    EXPECT_EQ(text.at_position(found), 'c');
    EXPECT_EQ(TextView(text).at_position(found), 'c');
    // Outside the text: the character of code 0, never a read outside the buffer.
    for (std::size_t pos :
         {std::size_t{0}, std::size_t{4}, std::size_t{256}, std::numeric_limits<std::size_t>::max()}) {
        // A search result of 0 can thus be passed on without a check. The returned zero character
        // doesn't prove that the position was outside, though, because a text may hold that byte
        // itself.
        EXPECT_EQ(text.at_position(pos), '\0') << pos;
        EXPECT_EQ(TextView(text).at_position(pos), '\0') << pos;
    }
}

// ---- positions and counts ---------------------------------------------------------------

static_assert(std::is_same_v<decltype(POSSTART("", "", 0)), std::size_t>);
// An 8-bit result would be printed by a stream as a character rather than as a number, so the
// return types are fixed here. The calls sit inside decltype and are never run.
static_assert(std::is_same_v<decltype(POSRL("", "", 0)), std::size_t>);
static_assert(std::is_same_v<decltype(POSJOLLY("", "", 0)), std::size_t>);
static_assert(std::is_same_v<decltype(POSJOLLYRL("", "", 0)), std::size_t>);
static_assert(std::is_same_v<decltype(CONTA("", "", 0, true)), std::size_t>);
static_assert(std::is_same_v<decltype(VALIDNAME("")), std::size_t>);
static_assert(std::is_same_v<decltype(CHARRESERVED("", false)), std::size_t>);

std::string printed(std::size_t value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// In "xxabyyab" the pattern "ab" stands at 3 and 7. "?b" from 4 skips the match at 3 and gives 7,
// while "a?" with limit 5 can't use the one ending at 8 and gives 3. For VALIDNAME and
// CHARRESERVED the 3 is the position of the ":" and of the ";".
TEST(StandardHabits, PositionsAndCountsPrintAsNumbers) {
    const std::string text = "xxabyyab";
    const struct {
        std::size_t result;
        const char* printed;
    } cases[] = {
        {POSSTART("ab", text, 1), "3"},    {POSRL("ab", text, 255), "7"},     {POSJOLLY("?b", text, 4), "7"},
        {POSJOLLYRL("a?", text, 5), "3"},  {CONTA("ab", text, 1, true), "2"}, {VALIDNAME("ab:c"), "3"},
        {CHARRESERVED("ab;", false), "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(c.result), c.printed) << c.result;
    // The standard's index types go in without a cast.
    const std::size_t from = text.find('y');
    const int limit = 8;
    // find() counts from 0 and gives 4, which the routine reads as position 4, the "b" just before
    // the first "y". The "ab" at 3 starts too early either way, so the answer is 7; where the
    // exact character matters, add 1 to an index from find().
    EXPECT_EQ(POSSTART("ab", text, from), 7u);
    EXPECT_EQ(COPYRL(text, limit, 2), "ab");
    EXPECT_EQ(FDELETE(text, limit - 1, 2), "xxabyy");
}

// Adding one to this value wraps to 0, so a routine has to limit it before doing any arithmetic
// with it.
constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();

// A value above 255 is one past the end of any text. Each case below gives another result
// when the value is taken modulo 256, as a byte parameter took it.
TEST(StandardHabits, PositionsAndCountsAbove255ActAsPastTheEnd) {
    const std::string banana = "banana";
    // Modulo 256, 257 becomes 1 and 258 becomes 2. A start of 257 would then find the "b" at 1
    // instead of nothing, a POSRL limit of 257 would give 0 instead of 6, and a CONTA limit of 258
    // would count one "a" instead of three.
    const struct {
        std::size_t result, expected;
        const char* what;
    } positions[] = {
        {POSSTART("b", banana, 257), 0, "POSSTART start 257"},
        {POSSTART("b", banana, 256), 0, "POSSTART start 256"},
        {POSSTART("b", banana, kHuge), 0, "POSSTART start max"},
        {POSJOLLY("b", banana, 257), 0, "POSJOLLY start 257"},
        {POSRL("a", banana, 257), 6, "POSRL limit 257"},
        {POSRL("a", banana, kHuge), 6, "POSRL limit max"},
        {POSJOLLYRL("?a", banana, 258), 5, "POSJOLLYRL limit 258"},
        {CONTA("a", banana, 257, true), 0, "CONTA from 257"},
        {CONTA("a", banana, 258, false), 3, "CONTA limit 258"},
        {CONTA("a", banana, kHuge, false), 3, "CONTA limit max"},
    };
    for (const auto& c : positions) EXPECT_EQ(c.result, c.expected) << c.what;

    // A count of 65538 becomes 2 in 16 bits and would give "na" instead of the whole word. For
    // FDELETE, index plus count marks where the deletion ends: the smallest index plus the largest
    // count is -1, still before the text, so nothing goes, while -1 plus the largest count reaches
    // past the end and everything goes. The path has 26 characters and so fits in 266, but not in
    // the 10 left modulo 256.
    const struct {
        ShortString result;
        const char* expected;
        const char* what;
    } texts[] = {
        {SOSTITUISCILR(257, "a", "X", banana), "banana", "SOSTITUISCILR n 257"},
        {SOSTITUISCIRL(257, "a", "X", banana), "banana", "SOSTITUISCIRL n 257"},
        {SOSTITUISCILR(kHuge, "a", "X", banana), "banana", "SOSTITUISCILR n max"},
        {COPYRL(banana, 257, 2), "", "COPYRL position 257"},
        {COPYRL(banana, 6, 65538), "banana", "COPYRL count 65538"},
        {FDELETE(banana, 257, 1), "banana", "FDELETE index 257"},
        {FDELETE(banana, 1, 65537), "", "FDELETE count 65537"},
        {FDELETE(banana, std::numeric_limits<std::ptrdiff_t>::min(), std::numeric_limits<std::ptrdiff_t>::max()),
         "banana", "FDELETE index min, count max"},
        {FDELETE(banana, -1, std::numeric_limits<std::ptrdiff_t>::max()), "", "FDELETE index -1, count max"},
        {TRUNCPATH("C:\\aaaa\\bbbb\\cccc\\dddd.txt", 266), "C:\\aaaa\\bbbb\\cccc\\dddd.txt", "TRUNCPATH 266"},
    };
    for (const auto& c : texts) EXPECT_EQ(c.result, c.expected) << c.what;
}

// ---- the cut at 255 ---------------------------------------------------------------------

TEST(StandardHabits, ACallerCanTellWhetherATextFitsAndWhatWasCut) {
    // "needle" begins at index 299. The part cut off starts at index 255, so the word is found
    // there at 299 - 255 = 44, and 305 - 255 = 50 characters are lost.
    std::string long_text(299, '.');
    long_text += "needle";
    ASSERT_EQ(long_text.size(), 305u);
    EXPECT_FALSE(fits(long_text));
    EXPECT_EQ(cut_off(long_text).size(), 50u);
    EXPECT_EQ(cut_off(long_text).find("needle"), 44u);
    // The routines see the first 255 characters: the cut is the reason for these answers.
    EXPECT_EQ(POSSTART("needle", long_text, 1), 0u);
    EXPECT_EQ(FREVERSE(long_text).size(), 255u);

    // 255 is the last length that fits and 256 the first to lose a character.
    const struct {
        std::size_t length;
        bool fits;
        std::size_t cut;
    } cases[] = {{0, true, 0}, {254, true, 0}, {255, true, 0}, {256, false, 1}, {305, false, 50}};
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        EXPECT_EQ(fits(text), c.fits) << c.length;
        EXPECT_EQ(cut_off(text).size(), c.cut) << c.length;
        // room() is the number of characters that can still be added: 1 for a text of 254, and 0
        // from 255 up. The minimum is needed because the subtraction is unsigned and would wrap to
        // a huge number for 256.
        EXPECT_EQ(ShortString(text).room(), 255 - std::min<std::size_t>(c.length, 255)) << c.length;
    }
    // Both functions also work at compile time, so a program can check a literal without running
    // anything.
    static_assert(fits("short") && cut_off("short").empty());
}

// ---- results into std::string ----------------------------------------------------------

std::string head_of(const std::string& text) {
    // TESTA_CODA writes its results into head and tail, splitting "12/C65/I" at the first "/".
    // str() makes a std::string of its own; a view of head would be left dangling on return.
    ShortString head, tail;
    TESTA_CODA(text, "/", head, tail);
    return head.str();
}

// Takes std::string only, so a ShortString reaches it through str() and not by itself.
std::size_t length_of(const std::string& text) { return text.size(); }

TEST(StandardHabits, ResultsGoIntoStdStringWithoutAmbiguity) {
    EXPECT_EQ(head_of("12/C65/I"), "12");
    const ShortString text(std::string_view("a\0b", 3));
    EXPECT_EQ(text.str(), std::string("a\0b", 3));
    EXPECT_EQ(TextView(text).str(), std::string("a\0b", 3));
    EXPECT_EQ(length_of(text.str()), 3u);

    std::string assigned = text.str();
    EXPECT_EQ(assigned, std::string("a\0b", 3));
    assigned = FREVERSE("abc").str();
    EXPECT_EQ(assigned, "cba");
    // Appending works through the implicit view and needs no str(), while the two constructions
    // below ask for a std::string explicitly.
    assigned += ShortString("d");
    EXPECT_EQ(assigned, "cbad");
    const std::string constructed(ShortString("xyz"));
    EXPECT_EQ(constructed, "xyz");
    EXPECT_EQ(static_cast<std::string>(ShortString("uvw")), "uvw");
    // No implicit conversion to std::string: a function overloaded for std::string and
    // std::string_view takes a short string as a view, without an ambiguity.
    static_assert(!std::is_convertible_v<ShortString, std::string>);
    static_assert(std::is_convertible_v<ShortString, std::string_view>);
    struct Overloaded {
        static int take(const std::string&) { return 1; }
        static int take(std::string_view) { return 2; }
    };
    // If both conversions were implicit, neither overload would be the better match and this call
    // would not compile. The 2 shows that the view was chosen.
    EXPECT_EQ(Overloaded::take(text), 2);
}

// ---- the standard's member names with the standard's meaning ---------------------------

// Each member with a std::string name does to a short string what it does to a std::string,
// 0-based positions and npos included.
TEST(StandardHabits, MembersNamedAsStdStringsBehaveAsTheirs) {
    const std::string texts[] = {"", "abcd", "abcabc"};
    for (const std::string& text : texts) {
        const ShortString s(text);
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            ShortString inserted = s;
            std::string expected = text;
            EXPECT_EQ(inserted.insert(pos, "X"), expected.insert(pos, "X")) << text << " " << pos;
            EXPECT_EQ(ShortString(s).insert(pos, 2, 'y'), std::string(text).insert(pos, 2, 'y'));
            EXPECT_EQ(ShortString(s).erase(pos, 2), std::string(text).erase(pos, 2)) << text << " " << pos;
            EXPECT_EQ(ShortString(s).erase(pos), std::string(text).erase(pos));
            EXPECT_EQ(s.substr(pos), text.substr(pos));
            EXPECT_EQ(s.substr(pos, 1), text.substr(pos, 1));
            for (const char* pattern : {"", "b", "bc", "c", "x"}) {
                EXPECT_EQ(s.find(pattern, pos), text.find(pattern, pos)) << text << " " << pattern << " " << pos;
                EXPECT_EQ(s.rfind(pattern, pos), text.rfind(pattern, pos)) << text << " " << pattern << " " << pos;
            }
            EXPECT_EQ(s.find('c', pos), text.find('c', pos));
            char copied[8] = {};
            char expected_copy[8] = {};
            EXPECT_EQ(s.copy(copied, 3, pos), text.copy(expected_copy, 3, pos));
            EXPECT_EQ(std::string_view(copied), std::string_view(expected_copy));
        }
        // Past the end: std::out_of_range, as std::string throws it.
        const std::size_t past = text.size() + 1;
        char buffer[4];
        EXPECT_THROW((void)s.substr(past), std::out_of_range);
        EXPECT_THROW(ShortString(s).insert(past, "X"), std::out_of_range);
        EXPECT_THROW(ShortString(s).erase(past), std::out_of_range);
        EXPECT_THROW((void)s.copy(buffer, 1, past), std::out_of_range);
        EXPECT_EQ(s.starts_with("ab"), text.starts_with("ab"));
        EXPECT_EQ(s.ends_with("bc"), text.ends_with("bc"));
        EXPECT_EQ(s.ends_with('d'), text.ends_with('d'));
        EXPECT_EQ(s.contains("ca"), text.find("ca") != std::string::npos);
        EXPECT_EQ(std::string_view(s.c_str()), text);
        if (!text.empty()) {
            EXPECT_EQ(s.front(), text.front());
            EXPECT_EQ(s.back(), text.back());
        }
    }
    EXPECT_EQ(ShortString::npos, std::string::npos);
    // A list of characters, as std::string{'a', 'b'}: not 97 copies of 'b'.
    EXPECT_EQ((ShortString{'a', 'b'}), "ab");
    EXPECT_EQ(ShortString(3, 'z'), "zzz");
    // The length byte is the zero byte after a full text.
    const ShortString full(std::string(255, 'q'));
    EXPECT_EQ(std::string_view(full.c_str()), std::string(255, 'q'));
    ShortString grown("ab");
    grown.resize(5, '.');
    EXPECT_EQ(grown, "ab...");
    EXPECT_EQ(std::string_view(grown.c_str()), "ab...");
    grown.pop_back();
    EXPECT_EQ(std::string_view(grown.c_str()), "ab..");
}

// The standard's comparison concepts hold with std::string_view, so the ranges algorithms
// take a std::string_view key over short strings and views.
static_assert(std::equality_comparable_with<ShortString, std::string_view>);
static_assert(std::totally_ordered_with<ShortString, std::string_view>);
static_assert(std::equality_comparable_with<TextView, std::string_view>);
static_assert(std::totally_ordered_with<TextView, std::string_view>);

TEST(StandardHabits, RangesAlgorithmsTakeAStringViewKey) {
    const std::vector<ShortString> names = {"ant", "bee", "cat"};
    const std::string_view key = "bee";
    EXPECT_TRUE(key < names[2] && names[0] < key && key == names[1]);
#if defined(__cpp_lib_ranges)
    EXPECT_EQ(std::ranges::find(names, std::string_view("cat")) - names.begin(), 2);
    EXPECT_EQ(std::ranges::lower_bound(names, key) - names.begin(), 1);
    const std::vector<TextView> views(names.begin(), names.end());
    EXPECT_EQ(std::ranges::find(views, key) - views.begin(), 1);
    // A view is a borrowed range: its iterators point into the text it looks at.
    static_assert(std::ranges::borrowed_range<TextView>);
    EXPECT_EQ(*std::ranges::find(TextView(names[2]), 't'), 't');
#endif
}

TEST(StandardHabits, AViewComparesPrintsAndHashesAsItsCharacters) {
    const std::string text = "abc";
    const TextView view(text);
    EXPECT_TRUE(view == "abc" && view == text && view == std::string_view("abc") && view == ShortString("abc"));
    EXPECT_TRUE("abc" == view && text == view && view != "abd" && view < "abd" && "abb" < view);
    std::ostringstream out;
    out << std::setw(5) << view << '|' << ShortString("x");
    EXPECT_EQ(out.str(), "  abc|x");
    EXPECT_EQ(std::hash<TextView>{}(view), std::hash<std::string_view>{}(text));
    EXPECT_EQ(std::hash<ShortString>{}(ShortString(text)), std::hash<std::string_view>{}(text));
}

// Results that are numbers of 0 to 255 print as numbers, not as the character of that code,
// and are used as the numbers they are.
TEST(StandardHabits, ByteResultsPrintAsNumbers) {
    const struct {
        Byte result;
        const char* printed;
    } cases[] = {
        {NUMDRIVER("C:\\x"), "3"},
        {NUMDRIVER("x"), "255"},
        {BOOL(true), "1"},
        {BOOL(false), "0"},
        {SUBDIR("C:\\", "\\no\\such\\dir\\list.dat"), "1"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.result;
        EXPECT_EQ(out.str(), c.printed);
    }
    const Byte drive = NUMDRIVER("d:");
    const std::uint8_t as_byte = drive;
    EXPECT_EQ(as_byte, 4);
    EXPECT_TRUE(drive == 4 && drive < 5 && drive + 1 == 5);
    switch (BOOL(true)) {
    case 1:
        break;
    default:
        ADD_FAILURE() << "BOOL(true) is not 1 in a switch";
    }
}

#if defined(__cpp_lib_format)
// std::format takes the texts with std::string_view's format options, and Byte as a number.
TEST(StandardHabits, FormatTakesTextsAndBytes) {
    const ShortString text("abc");
    EXPECT_EQ(std::format("[{:>5}|{:.2}|{}]", text, TextView(text), NUMDRIVER("C:")), "[  abc|ab|3]");
}
#endif

} // namespace
