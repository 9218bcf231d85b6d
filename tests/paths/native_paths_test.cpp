// The drive form and native paths converted both ways, and SUBDIR's list read back name by
// name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <version>
#if defined(__cpp_lib_ranges)
#  include <ranges>
#endif

#include <nuvel32/paths.h>

#include <sys/stat.h>

#include "fs_fixture.h"

using nuvel32::DRIVE_PATH;
using nuvel32::NATIVE_PATH;
using nuvel32::ShortString;
using nuvel32::SubdirRecords;

namespace {

TEST(NativePaths, DriveFormToNative) {
    struct Case {
        const char* drive;
        const char* native;
    };
    for (const Case& c : {Case{"C:\\tmp\\x.txt", "/tmp/x.txt"}, Case{"c:\\", "/"}, Case{"C:", "."},
                          Case{"C:x.txt", "x.txt"}, Case{"dir\\x.txt", "dir/x.txt"}, Case{"\\tmp/x", "/tmp/x"},
                          Case{"D:\\tmp", ""}, Case{"\\\\server\\share", ""}, Case{"", ""}}) {
        EXPECT_EQ(NATIVE_PATH(c.drive), c.native) << c.drive;
    }
    EXPECT_EQ(NATIVE_PATH(std::string("C:\\a\0b", 6)), ""); // a code-0 byte names nothing
    // A path of 255 characters converts; a longer one names nothing rather than its cut form.
    const std::string longest = "C:\\" + std::string(252, 'x');
    EXPECT_EQ(NATIVE_PATH(longest), "/" + std::string(252, 'x'));
    EXPECT_EQ(NATIVE_PATH(longest + "y"), "");
    EXPECT_EQ(NATIVE_PATH(std::string(300, 'x')), "");
}

TEST(NativePaths, NativeToDriveForm) {
    struct Case {
        const char* native;
        const char* drive;
    };
    for (const Case& c : {Case{"/tmp/x.txt", "C:\\tmp\\x.txt"}, Case{"/", "C:\\"}, Case{"dir/x.txt", "dir\\x.txt"},
                          Case{"a:b", ".\\a:b"}, Case{"/tmp/a\\b", ""}, Case{"a\\b", ""}, Case{"", ""}}) {
        EXPECT_EQ(DRIVE_PATH(c.native), c.drive) << c.native;
    }
    EXPECT_EQ(DRIVE_PATH(std::string(254, 'x')), std::string(254, 'x'));
    EXPECT_EQ(DRIVE_PATH("/" + std::string(253, 'x')), ""); // C: makes it 256 characters
    EXPECT_EQ(DRIVE_PATH(std::string(300, 'x')), "");       // never cut to a wrong name
}

TEST(NativePaths, RoundTrips) {
    for (const char* native : {"/tmp/x.txt", "/", "rel/dir/", "/a b/c.d", "./a:b"}) {
        const ShortString drive = DRIVE_PATH(native);
        ASSERT_FALSE(drive.empty()) << native;
        EXPECT_EQ(NATIVE_PATH(drive), native);
    }
    for (const char* drive : {"C:\\tmp\\x.txt", "C:\\", "rel\\dir"}) {
        EXPECT_EQ(DRIVE_PATH(NATIVE_PATH(drive)), drive);
    }
}

class SubdirList : public paths_test::TempTree {};

TEST_F(SubdirList, ReadsTheNamesSubdirWrote) {
    make_dirs("tree/A/X");
    make_dirs("tree/B");
    make_file("tree/file.txt");
    ASSERT_EQ(nuvel32::SUBDIR(win("tree"), win("list.dat")), 0);
    SubdirRecords records(win("list.dat"));
    ASSERT_TRUE(records.is_open());
    std::vector<std::string> names;
    for (const ShortString& name : records) names.emplace_back(name.view());
    std::sort(names.begin(), names.end() - 1); // one level's order is the directory's own
    EXPECT_EQ(names, (std::vector<std::string>{win("tree\\A"), win("tree\\B"), win("tree\\A\\X")}));
    // Every name reaches the native file API through NATIVE_PATH.
    for (const ShortString& name : records) {
        EXPECT_TRUE(std::filesystem::is_directory(NATIVE_PATH(name))) << name;
    }
}

// A native path goes straight into the native interfaces: a stream, a filesystem path and
// the C library's fopen.
TEST_F(SubdirList, NativePathsGoStraightIntoNativeInterfaces) {
    const std::string name = win("made.txt");
    {
        std::ofstream out(NATIVE_PATH(name));
        out << "abc";
    }
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(NATIVE_PATH(name))), 3u);
    std::FILE* file = std::fopen(NATIVE_PATH(name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(nuvel32::EXIST(name), 3);
}

// clang before 15 cannot compile libstdc++'s range adaptors at all (not even a vector's), so
// there the test has nothing to show.
#if defined(__cpp_lib_ranges) && !(defined(__clang__) && __clang_major__ < 15 && defined(__GLIBCXX__))
// The list reads through the standard's range adaptors as well.
TEST_F(SubdirList, ReadsThroughRangeViews) {
    make_dirs("tree/A");
    make_dirs("tree/B");
    make_dirs("tree/C");
    ASSERT_EQ(nuvel32::SUBDIR(win("tree"), win("list.dat")), 0);
    SubdirRecords records(win("list.dat"));
    static_assert(std::ranges::input_range<SubdirRecords>);
    std::vector<std::string> names;
    for (const ShortString& name : records | std::views::take(2)) names.emplace_back(name.view());
    EXPECT_EQ(names.size(), 2u);
    std::size_t all = 0;
    for (const ShortString& name : records | std::views::filter([](const ShortString& n) { return !n.empty(); })) {
        (void)name;
        ++all;
    }
    EXPECT_EQ(all, 3u);
    // A list read at once, without a variable: the range owns it.
    std::size_t first_two = 0;
    for (const ShortString& name : SubdirRecords(win("list.dat")) | std::views::take(2)) first_two += !name.empty();
    EXPECT_EQ(first_two, 2u);
    SubdirRecords moved = std::move(records);
    EXPECT_TRUE(moved.is_open());
    EXPECT_FALSE(records.is_open()); // NOLINT(bugprone-use-after-move): moved from on purpose
}
#endif

TEST_F(SubdirList, MissingOrEmptyListHasNoNames) {
    SubdirRecords missing(win("none.dat"));
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(missing.begin() == missing.end());
    make_dirs("empty");
    ASSERT_EQ(nuvel32::SUBDIR(win("empty"), win("list.dat")), 0);
    SubdirRecords empty(win("list.dat"));
    EXPECT_TRUE(empty.is_open());
    EXPECT_TRUE(empty.begin() == empty.end());
}

// Only a file is read as a list: a FIFO (which would wait for a writer), a device that
// reads without end, and a directory all read as no names, at once.
TEST_F(SubdirList, WhatIsNotAFileHasNoNamesAndNeverBlocks) {
    make_dirs("folder");
    ASSERT_EQ(mkfifo(native("fifo").c_str(), 0600), 0);
    for (const std::string& list : {win("folder"), win("fifo"), std::string("C:\\dev\\zero")}) {
        SubdirRecords records(list);
        EXPECT_FALSE(records.is_open()) << list;
        EXPECT_TRUE(records.begin() == records.end()) << list;
    }
}

} // namespace
