// ShortString: construction, the 255-character cut, the rules for taking part of a text,
// deleting and inserting, and how it meets the standard texts; TextView, the input view.
#include <nuvel32/short_string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

using nuvel32::ShortString;
using nuvel32::TextView;

namespace {

// At 300 characters this is 45 over the limit, so every conversion of it has to cut. All
// characters are equal, so it shows how many are kept, not which end they came from.
const std::string k300(300, 'x');

TEST(ShortString, CutsEveryWayInAt255Characters) {
    EXPECT_EQ(ShortString(k300.c_str()).size(), 255u);
    EXPECT_EQ(ShortString(std::string_view(k300)).size(), 255u);
    const ShortString from_string = k300;
    EXPECT_EQ(from_string.view(), std::string_view(k300).substr(0, 255));
    EXPECT_EQ(ShortString(300, 'y').view(), std::string(255, 'y'));

    // 250 letters leave room for 5, so of the seven appended only "bcdef" fits and "gh" is
    // dropped. The text is then full, and appending one more character changes nothing.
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
    // The length has to be given: read as a C string, the same bytes would end at the zero after
    // 'a' and give a text of size 1.
    ShortString s(std::string_view(bytes, 4));
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1], '\0');
    EXPECT_EQ(s[3], '\xff');
    EXPECT_EQ(ShortString(static_cast<const char*>(nullptr)).size(), 0u);
    EXPECT_NE(ShortString("ab"), ShortString("abc"));
}

// Shared by the next two tests. start counts from 1; result is the part taken in the first test
// and what remains in the second.
struct CopyCase {
    std::size_t start, count;
    const char* result;
};

TEST(ShortString, SubstrAtPositionClampsStartAndCount) {
    const ShortString text("abcdef");
    // A start of 0 acts as 1, and a count of 100 from position 4 takes just the three characters
    // left. A start past the end, 7 or 300 here, gives the empty text rather than an exception.
    const CopyCase cases[] = {
        {1, 3, "abc"}, {0, 3, "abc"}, {4, 100, "def"}, {6, 1, "f"}, {7, 1, ""}, {300, 1, ""}, {2, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text.substr_at_position(c.start, c.count).view(), c.result) << c.start << "," << c.count;
}

TEST(ShortString, EraseAtPositionDeletesNothingPastTheEnd) {
    // Unlike taking a part, a start of 0 is not moved to 1: {0, 2} deletes nothing. A count past
    // the end stops there, so {5, 10} removes "ef" alone.
    const CopyCase cases[] = {
        {2, 3, "aef"}, {5, 10, "abcd"}, {7, 1, "abcdef"}, {1, 6, ""}, {0, 2, "abcdef"}, {3, 0, "abcdef"},
    };
    for (const auto& c : cases) {
        // Erasing changes the text in place, so each case needs a fresh one.
        ShortString text("abcdef");
        text.erase_at_position(c.start, c.count);
        EXPECT_EQ(text.view(), c.result) << c.start << "," << c.count;
    }
}

TEST(ShortString, InsertAtPositionPutsTextBeforePositionAndCutsAt255) {
    // Position 0 acts as 1, and any position past the end appends, so 99 gives the same result as
    // 4.
    const struct {
        std::size_t pos;
        const char* result;
    } cases[] = {
        {1, "XYabc"}, {0, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"},
    };
    for (const auto& c : cases) {
        ShortString text("abc");
        text.insert_at_position(c.pos, "XY");
        EXPECT_EQ(text.view(), c.result) << c.pos;
    }
    // Too long: the end of the text goes first, then the end of the inserted text.
    ShortString text(std::string(250, 'a') + "bc");
    // Position 251 is the 'b', after 250 letters 'a'. Only 5 places remain from there, so "01234"
    // fills them and "bc" is pushed out entirely. Index 248 shows the last two 'a' and those five
    // digits.
    text.insert_at_position(251, "0123456789");
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.view().substr(248), "aa01234");
}

// ---- standard texts -----------------------------------------------------------------

// Every standard text converts, both ways where the standard allows it implicitly.
static_assert(std::is_convertible_v<std::string, ShortString>);
static_assert(std::is_convertible_v<std::string_view, ShortString>);
static_assert(std::is_convertible_v<const char*, ShortString>);
static_assert(std::is_convertible_v<TextView, ShortString>);
static_assert(std::is_convertible_v<ShortString, std::string_view>);
static_assert(!std::is_convertible_v<ShortString, std::string>); // explicit, as from std::string_view
static_assert(std::is_constructible_v<std::string, ShortString>);
static_assert(std::is_convertible_v<std::string, TextView> && std::is_convertible_v<ShortString, TextView>);

// a and b compared as std::strings, with b given as each kind of standard text on either side.
void expect_ordered_like_std_string(const std::string& a, const std::string& b) {
    const ShortString sa(a);
    // Generic, so that the operators are resolved anew for the type of each argument, while the
    // expected values always come from the two std::strings.
    const auto expect_all = [&](const auto& other) {
        EXPECT_EQ(sa == other, a == b) << a << " == " << b;
        EXPECT_EQ(other == sa, b == a) << b << " == " << a;
        EXPECT_EQ(sa != other, a != b) << a << " != " << b;
        EXPECT_EQ(sa < other, a < b) << a << " < " << b;
        EXPECT_EQ(other < sa, b < a) << b << " < " << a;
        EXPECT_EQ(sa >= other, a >= b) << a << " >= " << b;
    };
    expect_all(ShortString(b));
    expect_all(b);
    expect_all(std::string_view(b));
    if (b.find('\0') == std::string::npos) expect_all(b.c_str()); // a C string ends at a zero byte
    expect_all(TextView(b));
}

TEST(ShortString, ComparesAndOrdersWithStandardTextsAsStdStringDoes) {
    // The bytes "\xff" and "\x80" must sort after 'a', since std::string compares characters as
    // unsigned; a comparison of signed chars would put them first. The lone zero byte must differ
    // from the empty text.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"}, {"ab", "abc"}, {"abd", "abc"},
        {"", ""},       {"", "a"},     {"\xff", "a"},
        {"a", "\x80"},  {"Z", "a"},    {std::string(1, '\0'), ""},
    };
    for (const auto& [a, b] : cases) {
        expect_ordered_like_std_string(a, b);
        expect_ordered_like_std_string(b, a);
    }
    EXPECT_TRUE(ShortString("abc") == "abc");
    EXPECT_TRUE("abd" > ShortString("abc"));
    const char* none = nullptr;
    EXPECT_TRUE(ShortString() == none); // a null C string is the empty text
    EXPECT_TRUE(ShortString(k300) == std::string(255, 'x'));
}

TEST(ShortString, PrintsLikeStdString) {
    const std::string with_zero("a\0b", 3);
    for (const std::string& text : {std::string("abc"), with_zero, std::string()}) {
        std::ostringstream ours, theirs;
        // The width holds for one output only, so the last bar also shows that printing a short
        // string resets it: "abc" gives "abc|abc   |". The zero byte counts towards the width like
        // any other character.
        ours << ShortString(text) << '|' << std::setw(6) << std::left << ShortString(text) << '|';
        theirs << text << '|' << std::setw(6) << std::left << text << '|';
        EXPECT_EQ(ours.str(), theirs.str());
    }
}

TEST(ShortString, HashesAsItsCharactersAndServesAsAKey) {
    const std::string text("a\0bc", 4);
    EXPECT_EQ(std::hash<ShortString>{}(ShortString(text)), std::hash<std::string_view>{}(text));
    // "x" comes in once as a C string and once as a std::string; both become the same key, which
    // leaves two elements.
    std::unordered_set<ShortString> set{"x", "y", std::string("x")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(ShortString(k300)), 0u);
    // The key is cut on conversion, so it is stored as 255 characters and found again by a text of
    // exactly that length. Longer texts that differ only after the 255th character are one and the
    // same key.
    set.insert(k300);
    EXPECT_EQ(set.count(std::string(255, 'x')), 1u);
}

TEST(ShortString, IteratesWithTheStandardAlgorithms) {
    ShortString text("hello");
    // Reversing writes through the iterators, so begin() and end() of a non-const text must give
    // write access to its characters.
    std::reverse(text.begin(), text.end());
    EXPECT_EQ(text, "olleh");
    EXPECT_EQ(std::string(text.begin(), text.end()), "olleh");
    std::string seen;
    for (char c : text) seen += c;
    EXPECT_EQ(seen, "olleh");
    EXPECT_EQ(std::string(text), "olleh");
    EXPECT_EQ(std::count(text.begin(), text.end(), 'l'), 2);
}

TEST(ShortString, ConcatenatesAndAppendsStandardTextsCutAt255) {
    const std::string tail(250, 't');
    // Plus groups from the left, so the short string in front makes each later step an addition to
    // a short string, whatever the type on the right.
    EXPECT_EQ(ShortString("ab") + std::string("cd") + std::string_view("ef") + "gh" + 'i', "abcdefghi");
    EXPECT_EQ("ab" + ShortString("cd"), "abcd");
    // 8 + 250 is 258, so the last three 't' are lost and the front stays whole.
    EXPECT_EQ((ShortString("12345678") + tail).size(), 255u);
    EXPECT_EQ((ShortString("12345678") + tail).view().substr(0, 9), "12345678t");

    // Four pieces of two characters make 8, then the view brings 250 more: the same cut as above,
    // reached by appending in place.
    ShortString text("ab");
    text += std::string("cd");
    text += std::string_view("ef");
    text += "gh";
    text += TextView(tail);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.view().substr(0, 9), "abcdefght");

    std::string standard("x");
    standard += ShortString("yz"); // a standard string takes a short string as a view
    EXPECT_EQ(standard, "xyz");
}

// ---- TextView ----------------------------------------------------------------------------

TEST(TextView, LooksAtTheFirst255CharactersOfTheCallersText) {
    // The view keeps a pointer into k300 and limits only the size, so the text it looks at must
    // outlive it.
    const TextView of_string(k300);
    EXPECT_EQ(of_string.data(), k300.data()); // not a copy
    EXPECT_EQ(of_string.size(), 255u);
    EXPECT_EQ(TextView(std::string_view(k300)).size(), 255u);
    EXPECT_EQ(TextView(k300.c_str()).size(), 255u);

    const ShortString text("abc");
    const TextView of_short(text);
    EXPECT_EQ(of_short.data(), text.data());
    EXPECT_EQ(of_short.view(), "abc");
    // at_position counts from 1 and the brackets from 0, so 'a' is at position 1 while 'c', the
    // third character, has index 2.
    EXPECT_EQ(of_short.at_position(1), 'a');
    EXPECT_EQ(of_short[2], 'c');

    EXPECT_TRUE(TextView(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(TextView().empty());
    EXPECT_EQ(ShortString(TextView("xyz")), "xyz");
}

} // namespace
