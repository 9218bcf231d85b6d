// The file system, environment and clock of the Win32 layer on real folders: native paths,
// current directories per drive, searches matched without regard to case, the record file.
#include <platform/clock.h>
#include <platform/env.h>
#include <platform/fs.h>

#include <gtest/gtest.h>
#include <support/temp_dir.h>

#include <windows.h>

#include <fstream>
#include <set>
#include <string>

namespace platform {
namespace {

// Checks the file system, environment and clock calls against real Windows state, looking at
// results through the layer itself, through direct Win32 calls or through a plain file stream.
// Each test gets its own temporary folder, and paths are built from its root. The current
// directory and the environment belong to the whole process, so the fixture notes the directory
// before a test and goes back to it afterwards. Tests that set variables delete them themselves.
class Win32FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        kept_ = CURRENT_DIRECTORY();
    }

    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ removes it. Windows does not delete a folder that is still a process's current
    // directory.
    void TearDown() override { CHANGE_DIRECTORY(kept_); }

    void make_file(const std::string& name, std::size_t size) {
        // The unnamed stream closes at the end of the statement, so the file has its full size
        // before the caller goes on. A size of 0 still creates the file.
        std::ofstream(root_ + "\\" + name, std::ios::binary) << std::string(size, 'x');
    }

    // Collects into a set because the order in which a folder lists its entries is not fixed. The
    // expected names can then be given in any order.
    std::set<std::string> search(const std::string& pattern, SearchKinds kinds) {
        std::set<std::string> names;
        DirectorySearch search;
        DirectoryEntry entry;
        for (bool found = FIND_FIRST(root_ + "\\" + pattern, kinds, search, entry); found;
             found = FIND_NEXT(search, entry)) {
            // Copies the name, since the same entry is filled again by the next FIND_NEXT.
            names.insert(std::string(entry.view()));
        }
        // Reached even when FIND_FIRST found nothing, so ending a search that never started is
        // exercised too.
        FIND_END(search);
        return names;
    }

    support::TempDir dir_{"fs"}; // removed with everything in it after each test
    std::string root_;
    std::string kept_;
};

TEST_F(Win32FsTest, PathsAreNativeAsTheyStand) {
    std::string native;
    EXPECT_TRUE(NATIVE_PATH("D:\\data/x.txt", native));
    EXPECT_EQ(native, "D:\\data/x.txt");
    // The explicit length of 3 keeps the zero byte and the b after it in the view. Built from the
    // literal alone, it would stop at "a" and be an ordinary name.
    EXPECT_FALSE(NATIVE_PATH(std::string_view("a\0b", 3), native));
}

TEST_F(Win32FsTest, DirectoriesAreMadeEnteredAndRemembered) {
    EXPECT_FALSE(MAKE_DIRECTORY(root_)); // already there
    ASSERT_TRUE(CHANGE_DIRECTORY(root_));
    ASSERT_TRUE(MAKE_DIRECTORY("Sub"));
    SavedDirectory saved;
    // Remembered while still in the root, before entering Sub, so the later return has a real move
    // to undo.
    ASSERT_TRUE(REMEMBER_DIRECTORY(saved));
    std::uint32_t attributes = 0;
    EXPECT_TRUE(PATH_ATTRIBUTES("sUB", attributes)); // names ignore case
    ASSERT_TRUE(CHANGE_DIRECTORY("Sub"));
    EXPECT_EQ(CURRENT_DIRECTORY(), root_ + "\\Sub");
    // The drive's own current directory follows, so "X:" alone comes back here.
    const char drive = root_[0];
    EXPECT_EQ(DRIVE_DIRECTORY(drive), root_ + "\\Sub");
    ASSERT_TRUE(RETURN_TO_DIRECTORY(saved));
    FORGET_DIRECTORY(saved);
    EXPECT_EQ(CURRENT_DIRECTORY(), root_);
    // A drive letter without a backslash means that drive's current directory. Had the return
    // restored only the process directory, the drive would still point to Sub and this call would
    // lead there instead of to the root.
    EXPECT_TRUE(CHANGE_DIRECTORY(std::string(1, drive) + ":"));
    EXPECT_EQ(CURRENT_DIRECTORY(), root_);
    EXPECT_TRUE(CHANGE_DIRECTORY(""));
    EXPECT_FALSE(CHANGE_DIRECTORY("no such folder"));
    EXPECT_FALSE(RETURN_TO_DIRECTORY(saved)); // forgotten
}

// Each drive's current directory lives in a hidden "=X:" entry of the environment; going back
// to a remembered directory puts every one back as it was, and drops the ones made since.
TEST_F(Win32FsTest, ReturningPutsBackEveryDrivesDirectory) {
    char value[MAX_PATH];
    const auto entry = [&](const char* name) {
        const DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
        // GetEnvironmentVariableA gives 0 for a missing variable, and otherwise the length without
        // the terminator. The marker text cannot be mistaken for a directory.
        return length == 0 ? std::string("(none)") : std::string(value, length);
    };
    // The snapshot needs both cases: Q has an entry to be put back and R has none. The drives need
    // not exist, as this only stores text in the environment.
    ASSERT_TRUE(SetEnvironmentVariableA("=Q:", "Q:\\kept"));
    SetEnvironmentVariableA("=R:", nullptr);
    SavedDirectory saved;
    ASSERT_TRUE(REMEMBER_DIRECTORY(saved));
    ASSERT_TRUE(CHANGE_DIRECTORY(root_));
    SetEnvironmentVariableA("=Q:", "Q:\\moved");
    SetEnvironmentVariableA("=R:", "R:\\new");
    ASSERT_TRUE(RETURN_TO_DIRECTORY(saved));
    FORGET_DIRECTORY(saved);
    EXPECT_EQ(CURRENT_DIRECTORY(), kept_);
    EXPECT_EQ(entry("=Q:"), "Q:\\kept");
    EXPECT_EQ(entry("=R:"), "(none)");
    SetEnvironmentVariableA("=Q:", nullptr);
}

TEST_F(Win32FsTest, AttributesOfPaths) {
    make_file("file.txt", 3);
    std::uint32_t attributes = 0;
    ASSERT_TRUE(PATH_ATTRIBUTES(root_, attributes));
    EXPECT_NE(attributes & kAttrDirectory, 0U);
    ASSERT_TRUE(PATH_ATTRIBUTES(root_ + "\\FILE.TXT", attributes));
    EXPECT_EQ(attributes & kAttrDirectory, 0U);
    EXPECT_FALSE(PATH_ATTRIBUTES(root_ + "\\missing", attributes));
}

TEST_F(Win32FsTest, SearchesMatchWildcardsWithoutRegardToCase) {
    make_file("Alpha.TXT", 5);
    make_file("beta.txt", 0);
    make_file("gamma.dat", 7);
    ASSERT_TRUE(MAKE_DIRECTORY(root_ + "\\Folder.txt"));
    // Folder.txt fits the pattern too, so its absence here shows the filter by kind, and its
    // presence in the next search shows the filter lifted.
    EXPECT_EQ(search("*.txt", SearchKinds::kFilesOnly), (std::set<std::string>{"Alpha.TXT", "beta.txt"}));
    EXPECT_EQ(search("*.TXT", SearchKinds::kEverything),
              (std::set<std::string>{"Alpha.TXT", "beta.txt", "Folder.txt"}));
    // The question mark stands for the single letter b.
    EXPECT_EQ(search("?eta.*", SearchKinds::kFilesOnly), (std::set<std::string>{"beta.txt"}));
    EXPECT_EQ(search("*.*", SearchKinds::kEverything),
              (std::set<std::string>{".", "..", "Alpha.TXT", "beta.txt", "gamma.dat", "Folder.txt"}));
    EXPECT_EQ(search("none*", SearchKinds::kEverything), std::set<std::string>{});

    DirectorySearch one;
    DirectoryEntry entry;
    ASSERT_TRUE(FIND_FIRST(root_ + "\\GAMMA.DAT", SearchKinds::kFilesOnly, one, entry));
    EXPECT_EQ(entry.view(), "gamma.dat"); // the name as stored
    EXPECT_EQ(entry.size, 7U);
    EXPECT_EQ(entry.attributes & kAttrDirectory, 0U);
    FIND_END(one);
    FIND_END(one); // harmless twice
}

TEST_F(Win32FsTest, RecordFileWritesReadsAndCounts) {
    RecordHandle file;
    ASSERT_TRUE(RECORD_CREATE(root_ + "\\list.dat", file));
    unsigned char record[kRecordSize] = {};
    for (unsigned i = 0; i < 300; ++i) { // more than one block held in memory
        // Only the first byte tells records apart, and it wraps at 256: record 256 holds 0 and
        // record 299 holds 43. The checks below stay under 256, where the byte equals the index.
        record[0] = static_cast<unsigned char>(i);
        ASSERT_TRUE(RECORD_WRITE(file, record));
    }
    std::uint32_t count = 0;
    // Asked while the file is still open, so records not yet written out must be counted as well.
    ASSERT_TRUE(RECORD_COUNT(file, count));
    EXPECT_EQ(count, 300U);
    ASSERT_TRUE(RECORD_SEEK(file, 5));
    record[0] = 205;
    ASSERT_TRUE(RECORD_WRITE(file, record)); // over a record already in the file
    ASSERT_TRUE(RECORD_SEEK(file, 4));
    // Records count from 0 and each read moves on by one. The 4 and the 6 on either side show that
    // the overwrite touched record 5 alone.
    for (unsigned expected : {4U, 205U, 6U}) {
        ASSERT_TRUE(RECORD_READ(file, record));
        EXPECT_EQ(record[0], expected);
    }
    // Seeking to the count itself is allowed: it is the position just past record 299, where a
    // read fails.
    ASSERT_TRUE(RECORD_SEEK(file, 300));
    bool at_end = false;
    ASSERT_TRUE(RECORD_AT_END(file, at_end));
    EXPECT_TRUE(at_end);
    EXPECT_FALSE(RECORD_READ(file, record));
    ASSERT_TRUE(RECORD_CLOSE(file));
    // Opened at its end, so tellg gives the size. This comes after the close, when all records are
    // in the file, and the overwrite must not have made it longer.
    std::ifstream written(root_ + "\\list.dat", std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::size_t>(written.tellg()), 300 * kRecordSize);
}

TEST_F(Win32FsTest, EnvironmentNamesIgnoreCase) {
    ASSERT_TRUE(SetEnvironmentVariableA("Zeltro_Probe", "value=with equals"));
    EXPECT_EQ(ENVIRONMENT_VALUE("ZELTRO_PROBE"), "value=with equals");
    SetEnvironmentVariableA("Zeltro_Probe", nullptr);
    EXPECT_EQ(ENVIRONMENT_VALUE("zeltro_probe"), "");
}

TEST_F(Win32FsTest, TimeOfDayIsInRange) {
    // Start values outside the ranges make a field that was never set fail its check. The
    // hundredths need 999, since 99 would pass.
    std::uint16_t hour = 99, minute = 99, second = 99, hundredths = 999;
    TIME_OF_DAY(hour, minute, second, hundredths);
    EXPECT_LT(hour, 24);
    EXPECT_LT(minute, 60);
    EXPECT_LT(second, 60);
    EXPECT_LT(hundredths, 100);
}

} // namespace
} // namespace platform
