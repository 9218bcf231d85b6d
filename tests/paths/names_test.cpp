// File-name validity: the Windows and DOS rule sets, reserved characters and device names.
#include <gtest/gtest.h>

#include <string>

#include <nuvel32/paths.h>

using nuvel32::ShortString;

namespace {

struct NameCase {
    const char* name;
    int windows;
    int dos;
};

// Every character stands for itself, backslashes included.
const NameCase kNameCases[] = {
    {"", 1, 1},
    {"foo.", 4, 4},
    {"..", 2, 2},
    {R"(c:\dir\file.txt)", 0, 0},
    {"C:", 0, 0},
    {R"(C:\)", 0, 3},
    {R"(C:\DOS\)", 0, 7},
    {R"(1:\x)", 1, 1},
    {"my file.txt", 3, 3},
    {"ab<c", 3, 3},
    {"a<b", 0, 0},
    {"a/b", 0, 1},
    {"abc,d", 0, 4},
    {"z:x:y", 4, 4},
    {R"(\\srv:x)", 6, 6},
    {R"(\\server\share\x)", 0, 0},
    {R"(\\a\b<c)", 0, 0},
    {R"(\\\x)", 1, 1},
    {R"(a\\b)", 1, 1},
    {R"(C:\x\\y)", 2, 2},
    {R"(C:\d*r\x)", 5, 5},
    {R"(C:\dir\*.txt)", 0, 0},
    {R"(C:\DIR\CON.TXT)", 8, 8},
    {R"(x\PRN\y)", 3, 3},
    {"COM5", 0, 0},
    {"LPT9", 1, 1},
    {R"(Aux\x)", 1, 1},
    {R"(C:\a...b)", 0, 3},
    {"a.b.c", 0, 4},
    {R"(d\a.b.c)", 0, 4},
    {R"(x\..\y)", 0, 0},
    // Beyond the basic table: a lone backslash, a tab, a bare network prefix, wildcards in
    // the last component of a DOS name, a reserved name after a network prefix.
    {R"(\)", 0, 1},
    {"a\tb", 0, 0},
    {"ab\tc", 3, 3},
    {R"(\\)", 0, 2},
    {"f?.txt", 0, 0},
    {R"(\\srv\NUL)", 7, 7},
};

TEST(NameValidity, TableOfCases) {
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(std::string("name: ") + c.name);
        EXPECT_EQ(nuvel32::VALIDNAMEWIN(c.name), c.windows);
        EXPECT_EQ(nuvel32::VALIDNAME(c.name), c.windows);
        EXPECT_EQ(nuvel32::VALIDNAMEDOS(c.name), c.dos);
    }
}

TEST(NameValidity, EveryControlByteIsReservedButTheSecondCharacterIsNotExamined) {
    for (int b = 0; b <= 32; ++b) {
        SCOPED_TRACE(b);
        ShortString third("ab");
        third.push_back(static_cast<char>(b));
        EXPECT_EQ(nuvel32::VALIDNAMEWIN(third), 3);
        ShortString second("a");
        second.push_back(static_cast<char>(b));
        second.push_back('c');
        EXPECT_EQ(nuvel32::VALIDNAMEWIN(second), 0);
    }
}

TEST(NameValidity, BytesAboveAsciiAndBracketsAreAccepted) {
    EXPECT_EQ(nuvel32::VALIDNAMEWIN("\xE0[x]\xFF.txt"), 0);
    EXPECT_EQ(nuvel32::VALIDNAMEDOS("\xE0[x]\xFF.txt"), 0);
}

TEST(NameValidity, LongNamesAnswerWithinTheirLength) {
    const ShortString longest(255, 'a');
    EXPECT_EQ(nuvel32::VALIDNAMEWIN(longest), 0);
    EXPECT_EQ(nuvel32::VALIDNAMEDOS(longest), 0);
    ShortString dotted(254, 'a');
    dotted.push_back('.');
    EXPECT_EQ(nuvel32::VALIDNAMEWIN(dotted), 255);
    ShortString spaced(254, 'a');
    spaced.push_back(' ');
    EXPECT_EQ(nuvel32::VALIDNAMEWIN(spaced), 255);
    EXPECT_EQ(nuvel32::VALIDNAMEDOS(ShortString(255, '<')), 1);
    // Components of backslashes alone are all doubled separators.
    EXPECT_EQ(nuvel32::VALIDNAMEWIN(ShortString(255, '\\')), 1);
}

TEST(NameValidity, ReservedDeviceNames) {
    for (const char* name : {"COM1", "com4", "LPT1", "lpt9", "AUX", "nul", "PRN", "Con", "con.txt", R"(C:\dir\NUL.X)",
                             "c:CON", "x/aux.dat"})
        EXPECT_TRUE(nuvel32::NAMERESERVED(name)) << name;
    for (const char* name : {"COM", "LPT", "COM0", "COM5", "COM9", "LPT0", "COM10", "CON ", "CONX", "", R"(CON\x)",
                             "AUXILIARY", "PRN1", R"(\)"})
        EXPECT_FALSE(nuvel32::NAMERESERVED(name)) << name;
}

TEST(ReservedCharacters, TheEarliestMemberOfTheSetWins) {
    EXPECT_EQ(nuvel32::CHARRESERVED("a*", true), 2);
    EXPECT_EQ(nuvel32::CHARRESERVED("a*", false), 0);
    EXPECT_EQ(nuvel32::CHARRESERVED("a<bc/d", false), 5);  // slash before less-than
    EXPECT_EQ(nuvel32::CHARRESERVED("a b,c", false), 4);   // comma before space
    EXPECT_EQ(nuvel32::CHARRESERVED("a b\x15", false), 4); // byte 21 before space
    EXPECT_EQ(nuvel32::CHARRESERVED("x?\x01", true), 2);   // wildcards before control bytes
    EXPECT_EQ(nuvel32::CHARRESERVED("x?\x01", false), 3);
    EXPECT_EQ(nuvel32::CHARRESERVED(ShortString(std::string_view("ab\0", 3)), false), 3);
    EXPECT_EQ(nuvel32::CHARRESERVED(R"(a\b.[c])", true), 0);
    EXPECT_EQ(nuvel32::CHARRESERVED("", true), 0);
    // The Windows set has no comma: VALIDNAMEWIN accepts what the DOS finder flags.
    EXPECT_EQ(nuvel32::VALIDNAMEWIN("ab,c"), 0);
}

TEST(ReservedCharacters, NotUnderDos) { EXPECT_FALSE(nuvel32::UNDERDOS()); }

} // namespace
