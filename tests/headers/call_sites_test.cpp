// The routines called the ways a C++ user calls them: with a ShortString, a std::string, a
// std::string_view or a C string for every input text, kinds mixed in one call, and string
// literals. Each kind gives exactly what the ShortString call gives, a text longer than
// 255 characters being cut first.
#include <nuvel32/nuvel32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

using namespace nuvel32;

namespace {

// The text as the given kind; the std::string it comes from outlives the call.
template <typename Text>
Text as(const std::string& text) {
    if constexpr (std::is_same_v<Text, const char*>) {
        return text.c_str();
    } else {
        return Text(text);
    }
}

template <typename Text>
class CallSites : public ::testing::Test {};

using TextKinds = ::testing::Types<ShortString, std::string, std::string_view, const char*>;
TYPED_TEST_SUITE(CallSites, TextKinds);

const std::string kLong = std::string(260, 'a') + "an/x"; // past 255: the "an/x" is cut away
const std::size_t kPositions[] = {0, 2, 255, 256};

TYPED_TEST(CallSites, StringRoutinesGiveTheShortStringResults) {
    const std::string patterns[] = {"an", "a?", "", "/", kLong};
    const std::string texts[] = {"banana/split", "", "a?a", kLong};
    for (const std::string& p : patterns) {
        for (const std::string& t : texts) {
            const auto pattern = as<TypeParam>(p);
            const auto text = as<TypeParam>(t);
            const ShortString sp(p), st(t);
            SCOPED_TRACE("pattern \"" + p + "\", text \"" + t + "\"");

            ShortString head, tail, short_head, short_tail;
            TESTA_CODA(text, pattern, head, tail);
            TESTA_CODA(st, sp, short_head, short_tail);
            EXPECT_EQ(head, short_head);
            EXPECT_EQ(tail, short_tail);
            EXPECT_EQ(FDELETE(text, 2, 3), FDELETE(st, 2, 3));
            EXPECT_EQ(SINGLE(text), SINGLE(st));
            for (const std::size_t at : kPositions) {
                EXPECT_EQ(POSRL(pattern, text, at), POSRL(sp, st, at));
                EXPECT_EQ(POSSTART(pattern, text, at), POSSTART(sp, st, at));
                EXPECT_EQ(POSJOLLY(pattern, text, at), POSJOLLY(sp, st, at));
                EXPECT_EQ(POSJOLLYRL(pattern, text, at), POSJOLLYRL(sp, st, at));
                EXPECT_EQ(CONTA(pattern, text, at, true), CONTA(sp, st, at, true));
                EXPECT_EQ(CONTA(pattern, text, at, false), CONTA(sp, st, at, false));
            }
            EXPECT_EQ(SOSTITUISCILR(1, pattern, text, text), SOSTITUISCILR(1, sp, st, st));
            EXPECT_EQ(SOSTITUISCIRL(1, pattern, text, text), SOSTITUISCIRL(1, sp, st, st));
            EXPECT_EQ(COPYRL(text, 255, 3), COPYRL(st, 255, 3));
            EXPECT_EQ(FREECHAR(pattern, text), FREECHAR(sp, st));
            EXPECT_EQ(FREVERSE(text), FREVERSE(st));
            EXPECT_EQ(UNION(pattern, text), UNION(sp, st));
            EXPECT_EQ(INTERSECTION(pattern, text), INTERSECTION(sp, st));
            EXPECT_EQ(std::string_view(STRINGTOPCHAR(text)), std::string_view(STRINGTOPCHAR(st)));
        }
    }
}

TYPED_TEST(CallSites, NameAndNumberRoutinesGiveTheShortStringResults) {
    const std::string names[] = {R"(c:\dir\name.txt)", "a:b", "PRN.txt", "x<y", "", kLong};
    for (const std::string& n : names) {
        const auto name = as<TypeParam>(n);
        const ShortString sn(n);
        SCOPED_TRACE("name \"" + n + "\"");
        EXPECT_EQ(VALIDNAME(name), VALIDNAME(sn));
        EXPECT_EQ(VALIDNAMEDOS(name), VALIDNAMEDOS(sn));
        EXPECT_EQ(CHARRESERVED(name, true), CHARRESERVED(sn, true));
        EXPECT_EQ(NAMERESERVED(name), NAMERESERVED(sn));
        EXPECT_EQ(PATHOF(name), PATHOF(sn));
        EXPECT_EQ(NAMEOF(name), NAMEOF(sn));
        EXPECT_EQ(CHARDRIVER(name), CHARDRIVER(sn));
        EXPECT_EQ(NUMDRIVER(name), NUMDRIVER(sn));
        EXPECT_EQ(TODECIMAL(name, 16), TODECIMAL(sn, 16));
        EXPECT_EQ(FROMTO(name, 16, 2), FROMTO(sn, 16, 2));
    }
}

TEST(CallSites, LiteralsAndMixedKindsInOneCall) {
    ShortString head, tail;
    TESTA_CODA("12/C65/I", "/", head, tail);
    EXPECT_EQ(head, "12");
    EXPECT_EQ(tail, "/C65/I");
    EXPECT_EQ(POSRL("ab", "xxabyyab", 255), 7);

    const std::string text("xxabyyab");
    const std::string_view pattern("ab");
    EXPECT_EQ(POSSTART(ShortString("ab"), text, 4), 7);
    EXPECT_EQ(POSSTART(pattern, ShortString(text), 1), 3);
    EXPECT_EQ(SOSTITUISCILR(2, pattern, std::string("--"), "xxabyyab"), "xxabyy--");
    EXPECT_EQ(SOSTITUISCIRL(1, "ab", ShortString("++"), text), "xxabyy++");
    EXPECT_EQ(FREECHAR(std::string("xy"), pattern), "ab");
    // A temporary standard string lives to the end of the call.
    EXPECT_EQ(CONTA("a", text + "aaa", 1, true), 5);
    EXPECT_EQ(FEXPAND2(std::string("C:\\")), "C:\\");
    (void)(std::string("C:\\") == PATHOF(std::string_view("C:\\x")));
}

} // namespace

// Screen routines write into the screen layer, so these calls are compiled and linked for
// every kind, not run (explicit instantiations need a name outside the unnamed namespace).
namespace call_sites {

template <typename Text>
void screen_call_sites(const Text& text) {
    OUTTEXT(text);
    OUTTEXT(text, 2);
    OUTTEXT(text, 1, 2, 3);
    OUTTEXT(text, 1, 2, 3, 4);
    OUTTEXTXY(1, 2, text);
    OUTTEXTXY(1, 2, text, 3);
    OUTTEXTXY(1, 2, text, 1, 2, 3);
    OUTTEXTXY(1, 2, text, 1, 2, 3, 4);
    WINDOWSSTR(0, 0, 9, 9, text);
    WINDOWSSTR(0, 0, 9, 9, text, 4);
    WINDOWSSTR(0, 0, 9, 9, text, 1, 2, 3);
    WINDOWSSTR(0, 0, 9, 9, text, 1, 2, 3, 4);
    OUTTEXT(UTF8_TO_CP850(text));
    if (KEY_WAITING()) (void)NEXT_KEY();
}
template void screen_call_sites<ShortString>(const ShortString&);
template void screen_call_sites<std::string>(const std::string&);
template void screen_call_sites<std::string_view>(const std::string_view&);
template void screen_call_sites<const char*>(const char* const&);

} // namespace call_sites

namespace {

// The whole-library header brings the version macros, and they name the build's version.
TEST(Version, MacrosNameTheProjectVersion) {
    const std::string version = std::to_string(NUVEL32_VERSION_MAJOR) + "." + std::to_string(NUVEL32_VERSION_MINOR) +
                                "." + std::to_string(NUVEL32_VERSION_PATCH);
    EXPECT_EQ(version, PROJECT_VERSION_TEXT);
}

} // namespace
