// File existence and size, directory tests and the directory maker, on real temporary
// directory trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <nuvel32/paths.h>

#include "fs_fixture.h"

using nuvel32::ShortString;

namespace {

// Each test builds a small tree in a fresh temporary directory, calls a nuvel32 function with a
// path into it, and checks the answer against what is really on disk. The same place has two
// spellings: native() for the standard library and win() for the drive form under test. The
// fixture makes the root of the tree the current directory, so relative paths and forms such as
// "C:five" land in it too. Tests that depend on permission bits make their calls in a child
// process and get the outcome back as its exit status.
ShortString ss(const std::string& s) { return ShortString(std::string_view(s)); }

using Directories = paths_test::TempTree;

TEST_F(Directories, ExistGivesTheSizeOfFilesOnly) {
    make_file("empty");
    make_file("five", 5);
    make_file(".hidden", 3);
    make_file("dotted.", 1);
    make_file("star*", 1);
    make_dirs("dir");
    EXPECT_EQ(nuvel32::EXIST(ss(win("empty"))), 0);
    EXPECT_EQ(nuvel32::EXIST(ss(win("five"))), 5);
    EXPECT_EQ(nuvel32::EXIST("five"), 5); // relative to the current directory
    // With no backslash after the colon the path is relative to the current directory of drive C,
    // which is the root of the tree.
    EXPECT_EQ(nuvel32::EXIST("C:five"), 5);
    EXPECT_EQ(nuvel32::EXIST(ss(win(".hidden"))), 3);
    EXPECT_EQ(nuvel32::EXIST(ss(win("dotted."))), -1); // a trailing dot, even when it exists
    EXPECT_EQ(nuvel32::EXIST(ss(win("star*"))), -1);   // a wildcard, even when it exists
    EXPECT_EQ(nuvel32::EXIST(ss(win("fiv?"))), -1);
    EXPECT_EQ(nuvel32::EXIST(ss(win("dir"))), -1);
    EXPECT_EQ(nuvel32::EXIST(ss(win("dir") + "\\")), -1);
    EXPECT_EQ(nuvel32::EXIST(ss(win("missing"))), -1);
    // A file used as if it were a directory counts as missing.
    EXPECT_EQ(nuvel32::EXIST(ss(win("five") + "\\x")), -1);
    EXPECT_EQ(nuvel32::EXIST(""), -1);
    EXPECT_EQ(nuvel32::EXIST("C:"), -1);
    EXPECT_EQ(nuvel32::EXIST(R"(D:\five)"), -1);
    EXPECT_EQ(nuvel32::EXIST(R"(\\server\share\five)"), -1);
    EXPECT_EQ(nuvel32::EXIST(ShortString(255, 'x')), -1);
}

TEST_F(Directories, ExistOfLinksAndHugeFiles) {
    make_file("target", 7);
    make_dirs("dir");
    std::filesystem::create_symlink(native("target"), native("to_file"));
    std::filesystem::create_symlink(native("dir"), native("to_dir"));
    std::filesystem::create_symlink(native("nothing"), native("dangling"));
    // Links are followed: the size is that of the target, 7, and a link to a directory gives -1
    // like the directory itself.
    EXPECT_EQ(nuvel32::EXIST(ss(win("to_file"))), 7);
    EXPECT_EQ(nuvel32::EXIST(ss(win("to_dir"))), -1);
    EXPECT_EQ(nuvel32::EXIST(ss(win("dangling"))), -1);

    // 3 << 30 is 3221225472, above the largest 32-bit signed value, 2147483647. The size is held
    // at that limit; wrapped to a negative number it could be taken for a failure.
    std::filesystem::resize_file(native("target"), 3ull << 30); // sparse: takes no room
    EXPECT_EQ(nuvel32::EXIST(ss(win("target"))), 2147483647);
    std::filesystem::resize_file(native("target"), 2147483647ull);
    EXPECT_EQ(nuvel32::EXIST(ss(win("target"))), 2147483647);
    // One byte below the limit the exact size must come back, which shows that the limit applies
    // only from 2147483647 up.
    std::filesystem::resize_file(native("target"), 2147483646ull);
    EXPECT_EQ(nuvel32::EXIST(ss(win("target"))), 2147483646);
}

TEST_F(Directories, IsDir) {
    make_dirs("dir/inner");
    make_file("file");
    std::filesystem::create_symlink(native("dir"), native("to_dir"));
    EXPECT_TRUE(nuvel32::ISDIR(R"(C:\)"));
    EXPECT_TRUE(nuvel32::ISDIR("c:/"));
    EXPECT_TRUE(nuvel32::ISDIR("C:"));
    EXPECT_TRUE(nuvel32::ISDIR(ss(win("dir"))));
    EXPECT_TRUE(nuvel32::ISDIR(ss(win("dir/inner") + "\\")));
    EXPECT_TRUE(nuvel32::ISDIR("dir"));
    EXPECT_TRUE(nuvel32::ISDIR(ss(win("to_dir"))));
    EXPECT_FALSE(nuvel32::ISDIR(ss(win("dir") + "\\\\inner"))); // doubled separator
    EXPECT_FALSE(nuvel32::ISDIR(R"(\\)"));
    EXPECT_FALSE(nuvel32::ISDIR(R"(\\server\share)"));
    EXPECT_FALSE(nuvel32::ISDIR(ss(win("file"))));
    EXPECT_FALSE(nuvel32::ISDIR(ss(win("missing"))));
    EXPECT_FALSE(nuvel32::ISDIR(""));
    EXPECT_FALSE(nuvel32::ISDIR(R"(D:\)"));
    EXPECT_FALSE(nuvel32::ISDIR(ShortString(255, 'd')));
}

// True means that nothing was found inside, not that the directory exists: a plain file, a missing
// path and an absent drive all give true. Callers that need an existing directory must also ask
// ISDIR.
TEST_F(Directories, DirEmpty) {
    make_dirs("empty");
    make_dirs("hidden");
    make_file("hidden/.h");
    make_dirs("holds_dir/sub");
    make_file("file");
    EXPECT_TRUE(nuvel32::DIREMPTY(ss(win("empty"))));
    EXPECT_TRUE(nuvel32::DIREMPTY(ss(win("empty") + "\\")));
    EXPECT_TRUE(nuvel32::DIREMPTY("empty"));
    EXPECT_FALSE(nuvel32::DIREMPTY(ss(win("hidden"))));
    EXPECT_FALSE(nuvel32::DIREMPTY(ss(win("holds_dir"))));
    EXPECT_TRUE(nuvel32::DIREMPTY(ss(win("file"))));    // not a directory
    EXPECT_TRUE(nuvel32::DIREMPTY(ss(win("missing")))); // nothing at all
    EXPECT_FALSE(nuvel32::DIREMPTY(R"(C:\)"));
    EXPECT_FALSE(nuvel32::DIREMPTY("")); // the root of the current drive
    EXPECT_TRUE(nuvel32::DIREMPTY(R"(D:\)"));
    EXPECT_TRUE(nuvel32::DIREMPTY(ShortString(255, 'e'))); // the pattern is longer than 255
    // From here "C:" means this directory. make_file still works after the move because native()
    // builds an absolute path.
    enter("empty");
    EXPECT_TRUE(nuvel32::DIREMPTY("C:")); // the current directory of drive C
    make_file("empty/x");
    EXPECT_FALSE(nuvel32::DIREMPTY("C:"));
}

TEST_F(Directories, DirEmptyOfAnUnreadableDirectory) {
    make_dirs("locked");
    make_file("locked/x");
    // Mode 0 stops even the owner from listing the directory, but it does not stop root, hence the
    // child process below.
    chmod(native("locked").c_str(), 0);
    const std::string locked = win("locked");
    // The child exits with 0 when DIREMPTY says true, so a directory that cannot be listed counts
    // as empty although it holds x. A child that fails to start gives 200 or more and fails the
    // test as well.
    EXPECT_EQ(paths_test::run_without_privileges([&] { return nuvel32::DIREMPTY(ss(locked)) ? 0 : 1; }), 0);
}

TEST_F(Directories, NewDirCreatesTheMissingChainAndComesBack) {
    make_dirs("A");
    make_file("file");
    const std::string before = current();
    struct Case {
        std::string path;
        // 0 means made and -4 already there. A positive value is the position, counted from 1, of
        // the character that makes the name invalid: in "bad/my dir" the space is character 7.
        int result;
        const char* created; // a directory that must exist afterwards, or nullptr
    };
    // The rows share one tree and run in order, so they must not be shuffled: A/B/C is made by the
    // second row and answers -4 in the third. A failure part of the way leaves what was already
    // made, as A/new shows.
    const Case cases[] = {
        {win("A"), -4, nullptr},
        {win("A/B/C"), 0, "A/B/C"},
        {win("A/B/C"), -4, nullptr},
        {"rel\\deeper", 0, "rel/deeper"},
        {"trail\\", 0, "trail"},
        {win("A") + "\\.\\dot\\..\\up", 0, "A/up"},
        {win("file") + "\\x", -3, nullptr},
        {win("A/new/*.txt"), -3, "A/new"}, // a name with wildcards is never made
        {R"(D:\x)", -1, nullptr},
        {R"(\\server\share\x)", -1, nullptr},
        {"", 1, nullptr},
        {"my dir", 3, nullptr},
        {win("A") + "\\a<b", static_cast<int>(win("A").size()) + 3, nullptr},
        // A slash separates as a backslash does, in native and relative paths alike.
        {native("S/T"), 0, "S/T"},
        {native("S/T"), -4, nullptr},
        {"slash/a", 0, "slash/a"},
        {"slash/a\\mixed/", 0, "slash/a/mixed"},
        {"C:" + native("S/U"), 0, "S/U"},
        {"bad/my dir", 7, nullptr},
        {"//server/share/x", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(nuvel32::NEWDIR(ss(c.path)), c.result);
        // Checked after each row, failures included, because the relative rows that follow rely on
        // the same current directory.
        EXPECT_EQ(current(), before);
        if (c.created) {
            EXPECT_TRUE(std::filesystem::is_directory(native(c.created)));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(native("A/new/*.txt")));
    EXPECT_FALSE(std::filesystem::exists(native("my dir")));
    // Taken as a native path, "//server/share/x" would begin at /server, so nothing may appear
    // there.
    EXPECT_FALSE(std::filesystem::exists("/server"));
}

TEST_F(Directories, NewDirFromTheRootOfTheDrive) {
    const std::string root_relative = win("X/Y").substr(2); // \tmp\...\X\Y
    EXPECT_EQ(nuvel32::NEWDIR(ss(root_relative)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(native("X/Y")));
    EXPECT_EQ(nuvel32::NEWDIR(R"(C:\)"), -4);
    EXPECT_EQ(nuvel32::NEWDIR("C:"), -4);
    EXPECT_EQ(current(), root_);
}

TEST_F(Directories, NewDirOfAParentThatCannotBeEntered) {
    make_dirs("open/inner");
    // The child has to own the directory to change its mode, and must own inner to create "new" in
    // it.
    paths_test::give_to_unprivileged_user(native("open"));
    paths_test::give_to_unprivileged_user(native("open/inner"));
    const std::string open_dir = native("open");
    const std::string inner = native("open/inner");
    // Inside a directory whose parent loses its search permission: ".." cannot be
    // entered, and the directory is put back all the same.
    const int result = paths_test::run_without_privileges([&] {
        // This must come before the chmod: once the parent cannot be searched, inner can no longer
        // be reached by its path.
        if (chdir(inner.c_str()) != 0) return 100;
        if (chmod(open_dir.c_str(), S_IRUSR | S_IWUSR) != 0) return 101;
        // Each check has its own bit, so a result of 5 means that the first and third failed. The
        // sum stays at 15 or less, clear of the 100 and 101 used for a failed setup.
        int failures = 0;
        if (nuvel32::NEWDIR(R"(..\x)") != -2) failures |= 1;
        if (nuvel32::NEWDIR(R"(C:..\x)") != -2) failures |= 2;
        // "new" is made and entered, the first ".." returns to inner, and the second is refused.
        // The directory made on the way stays, as the parent process checks afterwards.
        if (nuvel32::NEWDIR(R"(new\..\..\x)") != -2) failures |= 4;
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr || std::string(here) != inner) failures |= 8;
        return failures;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::filesystem::is_directory(native("open/inner/new")));
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(native("open/x"), ec));
}

TEST_F(Directories, NewDirOfALongPath) {
    std::string path = "C:";
    std::string native_path = "/";
    for (std::size_t i = 0; i < 50; ++i) {
        // Names repeat after 26 levels, which does no harm because each one lies inside the one
        // before.
        const std::string name = std::string(4, static_cast<char>('a' + i % 26));
        path += "\\" + name;
        native_path += name + "/";
    }
    // Fifty levels, 249 characters, made below the current directory.
    std::string relative = path.substr(3);
    // Fifty names of four letters with a separator each make 250 characters; dropping "C:" and the
    // first separator leaves 249, which fits in a ShortString of 255.
    ASSERT_EQ(relative.size(), 249u);
    EXPECT_EQ(nuvel32::NEWDIR(ss(relative)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(native(native_path.substr(1))));
    EXPECT_EQ(current(), root_);
}

} // namespace
