// Free names for temporary files, in directories chosen by TMP, TEMP or the current one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nuvel32/paths.h>

#include "fs_fixture.h"

using nuvel32::ShortString;

namespace {

std::string str(const ShortString& s) { return std::string(s.view()); }

class TmpFile : public paths_test::TempTree {
protected:
    // Every directory in the tree, to show that a call made none.
    std::set<std::string> directories() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
            if (entry.is_directory()) found.insert(entry.path().string());
        return found;
    }

    void SetUp() override {
        TempTree::SetUp();
        make_dirs("TMP");
        make_dirs("TEMP");
        make_dirs("cwd");
        enter("cwd");
        set_env("TMP", win("TMP").c_str());
        set_env("TEMP", win("TEMP").c_str());
        set_env("TMPDIR", nullptr);
    }
};

TEST_F(TmpFile, NamesThatAreNotPlainValidFileNamesGiveNothing) {
    for (const char* name : {"", R"(C:\x.tmp)", R"(sub\x.tmp)", "sub/x.tmp", "c:x.tmp", "x*.tmp", "x?.tmp",
                             "my file.txt", "ab<c", "x.", "CON", "nul.txt"})
        EXPECT_EQ(str(nuvel32::TMPFILE(name)), "") << name;
}

TEST_F(TmpFile, TakenNamesGiveNumberedVariants) {
    EXPECT_EQ(str(nuvel32::TMPFILE("report.txt")), win("TMP/report.txt"));
    make_file("TMP/report.txt");
    EXPECT_EQ(str(nuvel32::TMPFILE("report.txt")), win("TMP/report00.txt"));
    make_file("TMP/report00.txt");
    EXPECT_EQ(str(nuvel32::TMPFILE("report.txt")), win("TMP/report01.txt"));
    for (int k = 1; k < 10; ++k) make_file("TMP/report0" + std::to_string(k) + ".txt");
    EXPECT_EQ(str(nuvel32::TMPFILE("report.txt")), win("TMP/report10.txt"));
    // A directory that carries the candidate's name does not make it taken.
    make_dirs("TMP/free.txt");
    EXPECT_EQ(str(nuvel32::TMPFILE("free.txt")), win("TMP/free.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(native("cwd"))); // no file is ever made
}

TEST_F(TmpFile, VariantStemsHaveEightCharacters) {
    struct Case {
        const char* name;
        const char* variant0;
        const char* variant1;
    };
    const Case cases[] = {
        {"a", "a0000000", "a0000001"},
        {"verylongname.data", "verylon0.dat", "verylon1.dat"},
        {"a.b.c", "a0000000.b.c", "a0000001.b.c"},
        {".profile", "00000000.pro", "00000001.pro"},
        {"eightchr.x", "eightch0.x", "eightch1.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_file(std::string("TMP/") + c.name);
        EXPECT_EQ(str(nuvel32::TMPFILE(c.name)), win(std::string("TMP/") + c.variant0));
        make_file(std::string("TMP/") + c.variant0);
        EXPECT_EQ(str(nuvel32::TMPFILE(c.name)), win(std::string("TMP/") + c.variant1));
    }
    make_file("TMP/a0000001");
    for (int k = 2; k < 100; ++k) {
        std::string digits = std::to_string(k);
        make_file("TMP/a" + std::string(7 - digits.size(), '0') + digits);
    }
    EXPECT_EQ(str(nuvel32::TMPFILE("a")), win("TMP/a0000100"));
}

TEST_F(TmpFile, TheDirectoryComesFromTmpTempOrTheCurrentOne) {
    set_env("TMP", (win("TMP") + "\\").c_str());
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("TMP/x.tmp")); // one backslash only
    set_env("TMP", nullptr);
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("TEMP/x.tmp"));
    set_env("TMP", "");
    set_env("TEMP", "ab<c"); // not a valid name
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("cwd/x.tmp"));
    make_file("file");
    set_env("TMP", (win("file") + "\\below").c_str()); // cannot be made
    set_env("TEMP", nullptr);
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("cwd/x.tmp"));
    std::filesystem::current_path("/");
    EXPECT_EQ(str(nuvel32::TMPFILE("nuvel32-surely-absent.tmp")), R"(C:\nuvel32-surely-absent.tmp)");
}

// On POSIX, where TMP and TEMP are seldom set, the system's own TMPDIR comes after them and
// before the current directory.
TEST_F(TmpFile, TmpdirComesAfterTmpAndTempBeforeTheCurrentDirectory) {
    make_dirs("TMPDIR");
    set_env("TMPDIR", native("TMPDIR").c_str()); // native, as the system sets it
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("TMP/x.tmp"));
    set_env("TMP", nullptr);
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("TEMP/x.tmp"));
    set_env("TEMP", nullptr);
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("TMPDIR/x.tmp").substr(2));
    set_env("TMPDIR", "");
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("cwd/x.tmp"));
}

TEST_F(TmpFile, AMissingDirectoryIsMade) {
    set_env("TMP", win("new/deeper").c_str());
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("new/deeper/x.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(native("new/deeper")));
    EXPECT_EQ(current(), native("cwd"));
    set_env("TMP", "relative_tmp");
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), "relative_tmp\\x.tmp");
    EXPECT_TRUE(std::filesystem::is_directory(native("cwd/relative_tmp")));
    // A native directory, as TMP holds it on Linux: made as well, and the name comes back
    // with backslashes only.
    set_env("TMP", native("native/tmp").c_str());
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("native/tmp/x.tmp").substr(2));
    EXPECT_TRUE(std::filesystem::is_directory(native("native/tmp")));
}

TEST_F(TmpFile, NamesThatWouldNotFitGiveNothingRatherThanACutName) {
    // A directory path of 250 characters: no room for the name after it.
    std::string native_dir = native("long");
    while (native_dir.size() < 230) native_dir += "/" + std::string(20, 'd');
    std::filesystem::create_directories(native_dir);
    const std::string dir = paths_test::drive_form(native_dir);
    ASSERT_LT(dir.size(), 255u);
    set_env("TMP", dir.c_str());
    set_env("TEMP", nullptr);
    const std::string name(255 - dir.size(), 'n'); // one character too many with the backslash
    EXPECT_EQ(str(nuvel32::TMPFILE(ShortString(std::string_view(name)))), win("cwd/" + name));
    const std::string fits(254 - dir.size(), 'n');
    EXPECT_EQ(str(nuvel32::TMPFILE(ShortString(std::string_view(fits)))), dir + "\\" + fits);
}

// A directory text that would be cut names another directory, often a missing one: nothing
// is made from it. Nor is a missing directory made when the name would not fit after it.
TEST_F(TmpFile, NothingIsMadeFromADirectoryTextThatWouldBeCut) {
    set_env("TMP", nullptr);
    set_env("TEMP", nullptr);
    std::string deep = "cwd";
    while (win(deep).size() <= 300) deep += "/" + std::string(40, 'd');
    make_dirs(deep);
    enter(deep); // a current directory longer than 255 characters
    const auto before = directories();
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), "");
    EXPECT_EQ(directories(), before);

    enter("cwd");
    set_env("TMP", (win(deep) + "\\missing").c_str()); // longer than an environment entry holds
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), win("cwd/x.tmp"));
    EXPECT_EQ(directories(), before);

    const std::string missing = win("cwd") + "\\" + std::string(245 - win("cwd").size() - 1, 'm');
    set_env("TMP", missing.c_str());
    const std::string name = "twenty-characters.tx";
    EXPECT_EQ(str(nuvel32::TMPFILE(ShortString(std::string_view(name)))), win("cwd/" + name));
    EXPECT_EQ(directories(), before);
    EXPECT_EQ(str(nuvel32::TMPFILE("x.tmp")), missing + "\\x.tmp"); // room for this one: made
    EXPECT_TRUE(std::filesystem::is_directory(native("cwd/" + missing.substr(win("cwd").size() + 1))));
}

} // namespace
