// The platform's file system in the Windows path form: native paths, the current
// directory, directory search and the record file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <platform/fs.h>

#include "fs_fixture.h"

namespace {

using Platform = paths_test::TempTree;

// The output string starts as "junk" in both loops, so a call that left it untouched would fail:
// success must overwrite it, even with nothing for an empty path, and refusal must clear it.
TEST(NativePath, TableOfCases) {
    // Only a single character before the colon counts as a drive: "C:x" drops it and becomes the
    // relative "x", while "ab:c" stays whole as an ordinary name.
    const std::pair<std::string_view, const char*> ok[] = {
        {R"(C:\a\b)", "/a/b"}, {"c:/a", "/a"}, {"C:", "."},     {"C:x", "x"},
        {R"(x\y)", "x/y"},     {"", ""},       {R"(\x)", "/x"}, {"ab:c", "ab:c"},
    };
    for (const auto& [path, expected] : ok) {
        std::string native = "junk";
        EXPECT_TRUE(platform::NATIVE_PATH(path, native)) << path;
        EXPECT_EQ(native, expected) << path;
    }
    // The last entry gives its length, 3, because a view built from the bare literal would stop at
    // the zero byte and hold just "a". "1:x" shows that a digit before the colon is refused and
    // not kept as part of a name.
    for (std::string_view path : {std::string_view(R"(D:\x)"), std::string_view("z:"), std::string_view(R"(\\srv\x)"),
                                  std::string_view("//srv"), std::string_view("1:x"), std::string_view("a\0b", 3)}) {
        std::string native = "junk";
        EXPECT_FALSE(platform::NATIVE_PATH(path, native)) << path;
        EXPECT_EQ(native, "");
    }
}

TEST_F(Platform, CurrentDirectoryAndDrives) {
    // SetUp has already entered the tree, so win() without a name is the expected current
    // directory. Drive D has no directory of its own and answers with its root.
    EXPECT_EQ(platform::CURRENT_DIRECTORY(), win());
    EXPECT_EQ(platform::DRIVE_DIRECTORY('c'), win());
    EXPECT_EQ(platform::DRIVE_DIRECTORY('d'), R"(D:\)");
    // A bare drive and an empty path succeed without moving, and the two refused calls after them
    // must not move either. The check of current() covers all four.
    EXPECT_TRUE(platform::CHANGE_DIRECTORY("c:"));
    EXPECT_TRUE(platform::CHANGE_DIRECTORY(""));
    EXPECT_FALSE(platform::CHANGE_DIRECTORY("D:"));
    EXPECT_FALSE(platform::CHANGE_DIRECTORY(R"(\\srv\share)"));
    EXPECT_EQ(current(), root_);
    EXPECT_TRUE(platform::CHANGE_DIRECTORY(R"(C:\)"));
    EXPECT_EQ(platform::CURRENT_DIRECTORY(), R"(C:\)");
    EXPECT_TRUE(platform::CHANGE_DIRECTORY(win()));
    EXPECT_EQ(current(), root_);
}

TEST_F(Platform, RememberedDirectoryOutlivesItsName) {
    make_dirs("here");
    enter("here");
    platform::SavedDirectory saved;
    ASSERT_TRUE(platform::REMEMBER_DIRECTORY(saved));
    // The rename happens while the directory is remembered, so a return by its stored path would
    // fail. The handle has to refer to the directory itself, and current() then shows the new
    // name.
    std::filesystem::rename(native("here"), native("moved"));
    ASSERT_TRUE(platform::CHANGE_DIRECTORY(R"(C:\)"));
    EXPECT_TRUE(platform::RETURN_TO_DIRECTORY(saved));
    EXPECT_EQ(current(), native("moved"));
    platform::FORGET_DIRECTORY(saved);
    // Forgetting twice is allowed; the second call finds nothing left to release, and a return
    // after it fails.
    platform::FORGET_DIRECTORY(saved);
    EXPECT_FALSE(platform::RETURN_TO_DIRECTORY(saved));
}

// Every name a search reports, with its attributes.
std::vector<std::pair<std::string, std::uint32_t>> search(const std::string& pattern, platform::SearchKinds kinds) {
    std::vector<std::pair<std::string, std::uint32_t>> found;
    platform::DirectorySearch s;
    platform::DirectoryEntry e;
    // Both calls fill the same entry, so each name is copied out before the next step overwrites
    // it. FIND_END runs even when FIND_FIRST found nothing, so it has to accept a search without
    // results.
    for (bool more = platform::FIND_FIRST(pattern, kinds, s, e); more; more = platform::FIND_NEXT(s, e))
        found.emplace_back(std::string(e.view()), e.attributes);
    platform::FIND_END(s);
    // The file system decides the order of a listing; sorting by name, then attributes, makes the
    // result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Keeps the names alone, for tests that compare which entries matched. Being a set, it does not
// tell how often a name was reported.
std::set<std::string> names(const std::vector<std::pair<std::string, std::uint32_t>>& found) {
    std::set<std::string> result;
    for (const auto& f : found) result.insert(f.first);
    return result;
}

TEST_F(Platform, SearchMatchesWildcards) {
    for (const char* f : {"a.txt", "b.txt", "abc", "x.y.z", "noext", ".hidden"}) make_file(f);
    make_dirs("dir.d");
    using S = std::set<std::string>;
    const auto every = platform::SearchKinds::kEverything;
    const auto files = platform::SearchKinds::kFilesOnly;
    EXPECT_EQ(names(search(win("*.txt"), every)), (S{"a.txt", "b.txt"}));
    EXPECT_EQ(names(search(win("?.txt"), every)), (S{"a.txt", "b.txt"}));
    EXPECT_EQ(names(search(win("a*"), every)), (S{"a.txt", "abc"}));
    // Here the dots are literal: "x.y.z" fits as x, y and z around two dots, while "a.txt" has one
    // dot and does not.
    EXPECT_EQ(names(search(win("*.?.*"), every)), (S{"x.y.z"}));
    // "*.*" is the exception to literal dots, since it also matches "abc" and "noext". The
    // directory's own "." and ".." are reported too.
    EXPECT_EQ(names(search(win("*.*"), every)),
              (S{".", "..", "a.txt", "b.txt", "abc", "x.y.z", "noext", ".hidden", "dir.d"}));
    EXPECT_EQ(names(search(win("*"), files)), (S{"a.txt", "b.txt", "abc", "x.y.z", "noext", ".hidden"}));
    // Without a directory part, or with a drive alone, the search runs in the current directory,
    // which is the tree.
    EXPECT_EQ(names(search("*.d", every)), (S{"dir.d"}));
    EXPECT_EQ(names(search("C:*.d", every)), (S{"dir.d"}));
    EXPECT_EQ(names(search(win("noext"), every)), (S{"noext"}));
    EXPECT_EQ(names(search(win("dir.d"), files)), S{});
    EXPECT_EQ(names(search(win("A.TXT"), every)), S{}); // letter case counts
    EXPECT_EQ(names(search(win("missing") + "\\*.*", every)), S{});
    EXPECT_EQ(names(search(win("abc") + "\\*.*", every)), S{});
    // A trailing backslash leaves an empty last component, which matches nothing; it does not list
    // the directory.
    EXPECT_EQ(names(search(win() + "\\", every)), S{});
    EXPECT_EQ(names(search("", every)), S{});
}

// A native name holding a backslash cannot be written in the drive form, where it would
// read as a path: no listing reports it, and a current directory below one is not told.
TEST_F(Platform, NamesWithABackslashAreLeftOut) {
    make_file("a\\b");
    // On the native side the backslash is an ordinary character, so this makes one directory
    // inside the tree and does not climb to the parent.
    make_dirs("..\\up");
    make_file("plain");
    using S = std::set<std::string>;
    EXPECT_EQ(names(search(win("*.*"), platform::SearchKinds::kEverything)), (S{".", "..", "plain"}));
    EXPECT_EQ(names(search(win("*"), platform::SearchKinds::kFilesOnly)), (S{"plain"}));
    // The question mark could stand for the backslash, so the empty result comes from leaving the
    // name out and not from a failed match.
    EXPECT_EQ(names(search(win("a?b"), platform::SearchKinds::kEverything)), S{});

    make_dirs("..\\up/inner");
    enter("..\\up/inner");
    // The fallback is the root of the drive, so this answer alone does not tell a caller whether
    // the process is really in the root.
    EXPECT_EQ(platform::CURRENT_DIRECTORY(), R"(C:\)");
    EXPECT_EQ(platform::DRIVE_DIRECTORY('C'), R"(C:\)");
}

TEST_F(Platform, SearchReportsAttributesAndSizes) {
    make_file("file", 12);
    make_file(".hidden");
    make_file("readonly", 1);
    chmod(native("readonly").c_str(), 0444);
    make_dirs("dir");
    std::filesystem::create_symlink(native("file"), native("to_file"));
    std::filesystem::create_directory_symlink(native("dir"), native("to_dir"));
    platform::DirectorySearch s;
    platform::DirectoryEntry e;
    // Looks up one exact name and returns a copy of the entry, because the search and entry
    // objects are shared by all the calls. EXPECT_TRUE is needed here: the ASSERT forms return
    // void and do not compile in a lambda that returns a value.
    auto one = [&](const std::string& name) {
        EXPECT_TRUE(platform::FIND_FIRST(win(name), platform::SearchKinds::kEverything, s, e)) << name;
        platform::FIND_END(s);
        return e;
    };
    EXPECT_EQ(one("file").attributes, platform::kAttrArchive);
    EXPECT_EQ(one("file").size, 12u);
    EXPECT_EQ(one(".hidden").attributes, platform::kAttrArchive | platform::kAttrHidden);
    EXPECT_EQ(one("readonly").attributes, platform::kAttrArchive | platform::kAttrReadOnly);
    EXPECT_EQ(one("dir").attributes & ~platform::kAttrReadOnly, platform::kAttrDirectory);
    EXPECT_EQ(one("to_file").attributes, platform::kAttrArchive | platform::kAttrReparsePoint);
    // The 12 bytes are the target's size, so a link to a file is described by its target, with the
    // reparse bit added.
    EXPECT_EQ(one("to_file").size, 12u);
    // A search reports a link to a directory without the directory bit, so a walk that descends on
    // that bit does not follow it. PATH_ATTRIBUTES below sets both bits for the same link.
    EXPECT_EQ(one("to_dir").attributes, platform::kAttrReparsePoint);
    // The same through a listing.
    const auto listed = search(win("*.*"), platform::SearchKinds::kEverything);
    const std::pair<std::string, std::uint32_t> expected[] = {
        {"dir", platform::kAttrDirectory}, {"file", platform::kAttrArchive}, {"to_dir", platform::kAttrReparsePoint}};
    // The whole pair is compared, so an entry with the right name but wrong attributes counts as
    // not found.
    for (const auto& entry : expected)
        EXPECT_NE(std::find(listed.begin(), listed.end(), entry), listed.end()) << entry.first;
    std::uint32_t attributes = 0;
    EXPECT_TRUE(platform::PATH_ATTRIBUTES(win("to_dir"), attributes));
    EXPECT_EQ(attributes, platform::kAttrDirectory | platform::kAttrReparsePoint);
    EXPECT_FALSE(platform::PATH_ATTRIBUTES(win("missing"), attributes));
    EXPECT_FALSE(platform::PATH_ATTRIBUTES("", attributes));
}

TEST_F(Platform, MakeDirectory) {
    EXPECT_TRUE(platform::MAKE_DIRECTORY(win("new")));
    EXPECT_FALSE(platform::MAKE_DIRECTORY(win("new"))); // taken
    EXPECT_FALSE(platform::MAKE_DIRECTORY(win("a/b"))); // no parent
    EXPECT_FALSE(platform::MAKE_DIRECTORY(""));
    EXPECT_FALSE(platform::MAKE_DIRECTORY(R"(D:\x)"));
    EXPECT_TRUE(std::filesystem::is_directory(native("new")));
}

using Record = unsigned char[platform::kRecordSize];

// Every byte gets the same value, so checking one byte, first or last, tells which record was
// read. Values repeat after 256 records: record 300 holds 44.
void fill(Record& r, unsigned char value) { std::memset(r, value, platform::kRecordSize); }

TEST_F(Platform, RecordFile) {
    // RECORD_CREATE must empty an existing file; otherwise the end-of-file check below and the
    // final size would be wrong.
    std::ofstream(native("records")) << "previous contents";
    platform::RecordHandle h;
    ASSERT_TRUE(platform::RECORD_CREATE(win("records"), h));
    Record r;
    bool at_end = false;
    std::uint32_t count = 99;
    ASSERT_TRUE(platform::RECORD_AT_END(h, at_end));
    EXPECT_TRUE(at_end);
    // Enough records to pass through the file in several blocks, read back while written.
    constexpr std::uint32_t kRecords = 700;
    // Each round appends at position i, then reads back from the middle: at i = 600 it reads
    // record 300 and expects 44. Reading and writing share one position, so the seek before each
    // write is required.
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        ASSERT_TRUE(platform::RECORD_SEEK(h, i));
        fill(r, static_cast<unsigned char>(i));
        ASSERT_TRUE(platform::RECORD_WRITE(h, r));
        ASSERT_TRUE(platform::RECORD_SEEK(h, i / 2));
        ASSERT_TRUE(platform::RECORD_READ(h, r));
        EXPECT_EQ(r[255], static_cast<unsigned char>(i / 2));
    }
    ASSERT_TRUE(platform::RECORD_COUNT(h, count));
    EXPECT_EQ(count, kRecords);
    // The position just past the last record, 700, is valid because appending starts there; 701 is
    // refused.
    EXPECT_FALSE(platform::RECORD_SEEK(h, kRecords + 1));
    ASSERT_TRUE(platform::RECORD_SEEK(h, kRecords));
    ASSERT_TRUE(platform::RECORD_AT_END(h, at_end));
    EXPECT_TRUE(at_end);
    EXPECT_FALSE(platform::RECORD_READ(h, r));
    // Overwrite one record on disk and one still held, then read both back.
    for (std::uint32_t i : {3u, kRecords - 1}) {
        // Records 3 and 699 first held 3 and 187, so reading back 0xEE proves the overwrite.
        ASSERT_TRUE(platform::RECORD_SEEK(h, i));
        fill(r, 0xEE);
        ASSERT_TRUE(platform::RECORD_WRITE(h, r));
        ASSERT_TRUE(platform::RECORD_SEEK(h, i));
        ASSERT_TRUE(platform::RECORD_READ(h, r));
        EXPECT_EQ(r[0], 0xEE);
    }
    EXPECT_TRUE(platform::RECORD_CLOSE(h));
    EXPECT_TRUE(platform::RECORD_CLOSE(h)); // already closed
    EXPECT_FALSE(platform::RECORD_READ(h, r));

    // The contents are checked through a plain stream, independent of the record calls, and only
    // after RECORD_CLOSE has handed over what was held back.
    std::ifstream in(native("records"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kRecords * platform::kRecordSize);
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const unsigned char want = (i == 3 || i == kRecords - 1) ? 0xEE : static_cast<unsigned char>(i);
        // All 256 bytes of each record must match. The offsets spell out 256, so they depend on
        // kRecordSize having that value.
        ASSERT_EQ(std::count(bytes.begin() + i * 256, bytes.begin() + (i + 1) * 256, want), 256) << i;
    }
}

// An existing file opened for reading: its whole records in order, a trailing part of a
// record left out, and no write taken.
TEST_F(Platform, RecordFileOpenedForReading) {
    constexpr std::uint32_t kRecords = 300; // more than one block
    {
        std::ofstream out(native("existing"), std::ios::binary);
        for (std::uint32_t i = 0; i < kRecords; ++i) out << std::string(platform::kRecordSize, static_cast<char>(i));
        // Four bytes cannot make a record, so the count stays at 300 while the file is 76804 bytes
        // long.
        out << "part";
    }
    platform::RecordHandle h;
    ASSERT_TRUE(platform::RECORD_OPEN(win("existing"), h));
    std::uint32_t count = 0;
    ASSERT_TRUE(platform::RECORD_COUNT(h, count));
    EXPECT_EQ(count, kRecords);
    Record r;
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        // No seek is needed: an opened file starts at record 0 and each read moves on by one.
        ASSERT_TRUE(platform::RECORD_READ(h, r)) << i;
        ASSERT_EQ(r[0], static_cast<unsigned char>(i));
        ASSERT_EQ(r[255], static_cast<unsigned char>(i));
    }
    EXPECT_FALSE(platform::RECORD_READ(h, r));
    ASSERT_TRUE(platform::RECORD_SEEK(h, 1));
    ASSERT_TRUE(platform::RECORD_READ(h, r));
    EXPECT_EQ(r[0], 1);
    ASSERT_TRUE(platform::RECORD_SEEK(h, 0));
    fill(r, 0xEE);
    EXPECT_FALSE(platform::RECORD_WRITE(h, r));
    // The refused write is remembered, so closing reports failure although the file itself is
    // unchanged, as its size and first byte show.
    EXPECT_FALSE(platform::RECORD_CLOSE(h));
    EXPECT_EQ(std::filesystem::file_size(native("existing")), kRecords * platform::kRecordSize + 4);
    std::ifstream in(native("existing"), std::ios::binary);
    EXPECT_EQ(in.get(), 0);
    EXPECT_FALSE(platform::RECORD_OPEN(win("absent"), h));
    EXPECT_FALSE(platform::RECORD_OPEN("", h));
}

TEST_F(Platform, RecordFileFailures) {
    platform::RecordHandle h;
    EXPECT_FALSE(platform::RECORD_CREATE(win("missing/records"), h));
    EXPECT_FALSE(platform::RECORD_CREATE("", h));
    Record r{};
    bool at_end = false;
    std::uint32_t count = 0;
    // The failed creations leave the handle closed, and every operation on it must then answer
    // false.
    EXPECT_FALSE(platform::RECORD_WRITE(h, r));
    EXPECT_FALSE(platform::RECORD_SEEK(h, 0));
    EXPECT_FALSE(platform::RECORD_AT_END(h, at_end));
    EXPECT_FALSE(platform::RECORD_COUNT(h, count));
    // Skipping ends the test here, after the checks that need no special device have already run.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(platform::RECORD_CREATE(R"(C:\dev\full)", h));
    EXPECT_TRUE(platform::RECORD_WRITE(h, r)); // held back, refused when handed over
    EXPECT_FALSE(platform::RECORD_CLOSE(h));
    ASSERT_TRUE(platform::RECORD_CREATE(R"(C:\dev\full)", h));
    bool refused = false;
    // Records may be held back, so the refusal can come after many writes. The limit of 1000
    // records, 256000 bytes, must exceed what can be held and keeps the loop finite.
    for (int i = 0; i < 1000 && !refused; ++i) refused = !platform::RECORD_WRITE(h, r);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(platform::RECORD_SEEK(h, 0)); // every later call fails too
    EXPECT_FALSE(platform::RECORD_CLOSE(h));
}

} // namespace
