// Path pieces, drives, environment expansion, full paths and shortening for display, run
// in a real directory tree as the current directory and a controlled environment.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <nuvel32/paths.h>
#include <platform/env.h>

#include "fs_fixture.h"

using nuvel32::ShortString;

namespace {

// These tests compare the text that comes back when a path is split, expanded from the
// environment, completed or shortened. The PathPieces tests need no files, while the others use a
// fixture that stands in WORK\SUB of a temporary tree with a known set of variables. Since the
// place of that tree changes from run to run, expected texts carry {cwd} and {work}, which fill
// replaces just before the comparison. Variables set through set_env are put back by the fixture
// after each test.
std::string str(const ShortString& s) { return std::string(s.view()); }
ShortString ss(const std::string& s) { return ShortString(std::string_view(s)); }

// Replaces {cwd} (the current directory C:\...\WORK\SUB) and {work} (its parent).
std::string fill(std::string text, const std::string& cwd, const std::string& work) {
    // The search starts again from the beginning after each replacement, so a value must not
    // contain its own key or the loop would not end.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{cwd}", cwd}, {"{work}", work}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

TEST(PathPieces, TableOfCases) {
    struct Case {
        const char* path;
        const char* path_of;
        const char* name_of;
    };
    // The pieces are not always an exact copy of the input: slashes come back as backslashes, and
    // of the text before a colon only the first letter is kept, so "ab:c\d" gives "a:c\".
    const Case cases[] = {
        {R"(C:\DIR\FILE.TXT)", R"(C:\DIR\)", "FILE.TXT"},
        {"FILE", "", "FILE"},
        {"", "", ""},
        {"C:FILE", "C:", "FILE"},
        {"a/b", R"(a\)", "b"},
        {R"(ab:c\d)", R"(a:c\)", "d"},
        {R"(dir\)", R"(dir\)", ""},
        {R"(\\srv\sh\f.x.y)", R"(\\srv\sh\)", "f.x.y"},
        {".hidden", "", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(str(nuvel32::PATHOF(c.path)), c.path_of);
        EXPECT_EQ(str(nuvel32::NAMEOF(c.path)), c.name_of);
    }
    // The pieces of a 255-character path with a drive do not grow past 255.
    ShortString longest(":");
    longest.append(std::string(254, 'a'));
    // The input has only a colon before the name, yet the path piece has two characters. The
    // pieces add up to 256, one more than the input.
    EXPECT_EQ(nuvel32::PATHOF(longest).size(), 2u);
    EXPECT_EQ(nuvel32::NAMEOF(longest).size(), 254u);
}

TEST(PathPieces, Drives) {
    EXPECT_EQ(nuvel32::CHARDRIVER(R"(c:\x)"), 'C');
    EXPECT_EQ(nuvel32::NUMDRIVER(R"(c:\x)"), 3);
    EXPECT_EQ(nuvel32::CHARDRIVER("a:"), 'A');
    EXPECT_EQ(nuvel32::NUMDRIVER("z:"), 26);
    // "[" is the byte just after "Z", so it tests the upper edge of the letter range. The other
    // rows lack a letter or a colon, or use a byte above ASCII.
    for (const char* path : {"1:", "c", "", ":", "[:", "\xE1:"}) {
        EXPECT_EQ(nuvel32::CHARDRIVER(path), '\0') << path;
        // Drives are numbered from A as 1 to Z as 26, so 255 cannot be mistaken for one.
        EXPECT_EQ(nuvel32::NUMDRIVER(path), 255) << path;
    }
}

class Expansion : public paths_test::TempTree {
protected:
    void SetUp() override {
        // The base must run first: it records the directory to return to and enters the root of
        // the tree, which would undo an earlier enter.
        TempTree::SetUp();
        make_dirs("WORK/SUB");
        enter("WORK/SUB");
        cwd_ = win("WORK\\SUB");
        work_ = win("WORK");
        set_env("WINDIR", R"(C:\WINDOWS)");
        set_env("TEMP", R"(C:\TMP)");
        // Removed, so that a variable of this name in the caller's environment cannot change the
        // results.
        set_env("NOPE", nullptr);
        set_env("EMPTY", "");
    }
    std::string cwd_, work_;
};

TEST_F(Expansion, EnvironmentVariables) {
    // Values are expanded in their turn and names match in either case: %NV_CHAIN_A% becomes
    // %NV_CHAIN_B%!, then %nv_chain_c%!, then end!.
    set_env("NV_CHAIN_A", "%NV_CHAIN_B%!");
    set_env("NV_CHAIN_B", "%nv_chain_c%");
    set_env("NV_CHAIN_C", "end");
    set_env("NV_PERCENT", "50%");
    // Expansion is all or nothing: in "%WINDIR%%NOPE%" the unknown second name leaves the known
    // first one unexpanded too. A variable with an empty value counts as unknown.
    const std::pair<const char*, const char*> cases[] = {
        {R"(%windir%\x)", R"(C:\WINDOWS\x)"},
        {R"(%TEMP%\%WINDIR%)", R"(C:\TMP\C:\WINDOWS)"},
        {"%WINDIR%%NOPE%", "%WINDIR%%NOPE%"},
        {"50%", "50%"},
        {"%EMPTY%x", "%EMPTY%x"},
        {"%%", "%%"},
        {"no variables", "no variables"},
        {"", ""},
        {"<%NV_CHAIN_A%>", "<end!>"},
        {"%NV_PERCENT%", "%NV_PERCENT%"}, // the value brings in a lone percent sign
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(str(nuvel32::EXPANDENVIRONMENT(text)), expected) << text;
}

TEST_F(Expansion, VariablesThatNeverEndGiveTheInputBack) {
    set_env("NV_SELF", "%NV_SELF%");
    // The text gets one "a" longer at each pass and never repeats, so looking for a repeated text
    // would not be enough to stop.
    set_env("NV_GROW", "%NV_GROW%a");
    set_env("NV_PING", "%NV_PONG%");
    set_env("NV_PONG", "x%NV_PING%");
    for (const char* text : {"%NV_SELF%", "%NV_GROW%", "a%NV_PING%b"})
        EXPECT_EQ(str(nuvel32::EXPANDENVIRONMENT(text)), text);
}

// An environment may hold entries whose name (the text before the first "=") is empty, as
// Windows keeps "=C:=C:\work"; the empty name between two percent signs never finds them.
TEST_F(Expansion, AnEmptyNameMatchesNoEntry) {
    char hidden[] = R"(=C:=C:\work)";
    char other[] = "NV_OTHER=x";
    char* entries[] = {hidden, other, nullptr};
    char** const kept = environ;
    // The whole table is swapped because setenv refuses an empty name. The entries live on this
    // function's stack, so the old table must be back before the function returns; the checks are
    // EXPECT and not ASSERT, which would leave early.
    environ = entries;
    const std::pair<const char*, const char*> cases[] = {
        {"a%%b", "a%%b"},
        {"%%", "%%"},
        {"%NV_OTHER%%%", "%NV_OTHER%%%"},
        {"%NV_OTHER%", "x"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(str(nuvel32::EXPANDENVIRONMENT(text)), expected) << text;
        // Completing the raw text and completing its expanded form must give the same path, so
        // FEXPAND2 has to treat the empty name in the same way.
        EXPECT_EQ(str(nuvel32::FEXPAND2(text)), str(nuvel32::FEXPAND2(expected))) << text;
    }
    environ = kept;
}

TEST_F(Expansion, LookupTakesTheFirstEntryAndCutsEntriesAt255) {
    set_env("NV_Case_Twin", "first");
    // setenv tells upper case from lower, so both entries exist side by side, while the lookup
    // ignores case and must choose between them.
    set_env("NV_CASE_TWIN", "second");
    EXPECT_EQ(platform::ENVIRONMENT_VALUE("nv_case_twin"), "first");
    EXPECT_EQ(platform::ENVIRONMENT_VALUE("NV_CASE_TWIN_NOT"), "");
    const std::string name = "NV_LONG";
    set_env(name, std::string(300, 'v').c_str());
    // The limit covers the whole entry, name and "=" included: 255 - 7 - 1 leaves 247 of the 300
    // characters.
    EXPECT_EQ(platform::ENVIRONMENT_VALUE(name), std::string(255 - name.size() - 1, 'v'));
    // Only a to z are folded: other bytes must match exactly.
    set_env("NV_\xE0", "accent");
    EXPECT_EQ(platform::ENVIRONMENT_VALUE("nv_\xE0"), "accent");
    EXPECT_EQ(platform::ENVIRONMENT_VALUE("NV_\xC0"), "");
}

TEST_F(Expansion, FullPaths) {
    // An empty path gives the current directory with a closing backslash, "C:" gives it without
    // one. A drive other than C is taken to stand at its root, and ".." never removes the server
    // and share of a network path. In "a\b\..\..\..\c" two steps up cancel a and b and the third
    // leaves SUB, hence {work}\c.
    const std::pair<const char*, const char*> cases[] = {
        {"", R"({cwd}\)"},
        {"x", R"({cwd}\x)"},
        {"C:x", R"({cwd}\x)"},
        {"c:x", R"({cwd}\x)"},
        {R"(.\x)", R"({cwd}\x)"},
        {"D:x", R"(D:\x)"},
        {"d:", R"(D:\)"},
        {R"(\x)", R"(C:\x)"},
        {R"(\..\x)", R"(C:\x)"},
        {"C:", "{cwd}"},
        {".", "{cwd}"},
        {"..", "{work}"},
        {R"(..\SUB\.\y\.)", R"({cwd}\y)"},
        {R"(a\b\..\..\..\c)", R"({work}\c)"},
        {R"(x\)", R"({cwd}\x\)"},
        {"x/y/", R"({cwd}\x\y\)"},
        {R"(C:\..)", R"(C:\)"},
        {R"(C:\a\..\..)", R"(C:\)"},
        {R"(C:\a\.\.\b\.)", R"(C:\a\b)"},
        {R"(c:\Mixed\Case)", R"(C:\Mixed\Case)"},
        {R"(\\srv)", R"(\\srv\)"},
        {R"(\\)", R"(\\)"},
        {R"(\\srv\sh)", R"(\\srv\sh)"},
        {R"(\\srv\sh\)", R"(\\srv\sh\)"},
        {R"(\\srv\sh\..)", R"(\\srv\sh)"},
        {R"(\\srv\sh\..\x)", R"(\\srv\sh\x)"},
        {R"(\\srv\sh\a\..\..\..\x)", R"(\\srv\sh\x)"},
        {R"(%WINDIR%\..\x)", R"(C:\x)"},
        {R"(%NOPE%\x)", R"(%NOPE%\x)"}, // cannot be completed: the input comes back as it is
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(str(nuvel32::FEXPAND2(text)), fill(expected, cwd_, work_)) << text;
}

TEST_F(Expansion, NoClimbingAboveTheRoot) {
    std::string up;
    // Forty steps take 120 characters, so the input itself is not cut.
    for (int i = 0; i < 40; ++i) up += "..\\";
    EXPECT_EQ(str(nuvel32::FEXPAND2(ss(up + "x"))), R"(C:\x)");
    EXPECT_EQ(str(nuvel32::FEXPAND2(ss(up))), R"(C:\)");
}

TEST_F(Expansion, RootAsCurrentDirectory) {
    // The root already ends in a separator, so joining a name must not add a second one, and "C:"
    // here keeps its backslash, unlike in a deeper directory.
    std::filesystem::current_path("/");
    EXPECT_EQ(str(nuvel32::FEXPAND2("")), R"(C:\)");
    EXPECT_EQ(str(nuvel32::FEXPAND2("x")), R"(C:\x)");
    EXPECT_EQ(str(nuvel32::FEXPAND2("C:")), R"(C:\)");
    EXPECT_EQ(str(nuvel32::FEXPAND2("C:x")), R"(C:\x)");
}

TEST_F(Expansion, LongResultsAreCutAt255) {
    const ShortString longest(255, 'n');
    const ShortString full = nuvel32::FEXPAND2(longest);
    EXPECT_EQ(full.size(), 255u);
    // The current directory is kept whole and the cut falls on the end of the name.
    EXPECT_EQ(str(full).substr(0, cwd_.size() + 1), cwd_ + "\\");
}

TEST_F(Expansion, ShorteningForDisplay) {
    struct Case {
        const char* path;
        int length;
        const char* expected;
    };
    // Leading directories give way to "..." until the rest fits: at 19, "C:\...\ccc\file.txt" fits
    // exactly, and at 15 ccc goes as well. The file name is never cut, so the result can be longer
    // than the length asked for, as with 5. The last row shows that the path is completed first.
    const Case cases[] = {
        {R"(C:\aaa\bbb\ccc\file.txt)", 15, R"(C:\...\file.txt)"},
        {R"(C:\aaa\bbb\ccc\file.txt)", 30, R"(C:\aaa\bbb\ccc\file.txt)"},
        {R"(C:\aaa\bbb\ccc\file.txt)", 19, R"(C:\...\ccc\file.txt)"},
        {R"(C:\a\bbbbbbbbbb\file)", 12, R"(C:\...\file)"},
        {R"(C:\dir\verylongfilename.txt)", 5, R"(C:\...\verylongfilename.txt)"},
        {R"(C:\aa\bb\f?.txt)", 12, R"(C:\...\f?.txt)"},
        {R"(\\server\share\dir\file)", 12, R"(\...\file)"},
        {R"(\\server\share\dir\file)", 20, R"(\...\share\dir\file)"},
        {R"(C:\onlyroot.txt)", 3, R"(C:\onlyroot.txt)"},
        {R"(C:\)", 0, R"(C:\)"},
        {"x", 255, R"({cwd}\x)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(nuvel32::TRUNCPATH(c.path, static_cast<std::size_t>(c.length))), fill(c.expected, cwd_, work_))
            << c.path << " " << c.length;
}

} // namespace
