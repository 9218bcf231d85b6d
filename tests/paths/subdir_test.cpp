// The breadth-first directory list: record by record, bytes included, on real trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nuvel32/paths.h>

#include "fs_fixture.h"

using nuvel32::ShortString;

namespace {

namespace fs = std::filesystem;

ShortString ss(const std::string& s) { return ShortString(std::string_view(s)); }

// One length byte and 255 characters of path.
constexpr std::size_t kRecord = 256;

// The paths held by a list file, each record checked byte for byte: the length byte 255,
// the path, then nothing but code-0 bytes.
std::vector<std::string> read_list(const std::string& native_file) {
    std::ifstream in(native_file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size() % kRecord, 0u) << "the file is not made of whole records";
    std::vector<std::string> paths;
    // The bound leaves out an incomplete record at the end, which the size check above has already
    // reported.
    for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
        // The length byte is 255 for every record, however short the path is, so the end of the
        // path has to be found from the first zero byte.
        EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 255u) << "record " << at / kRecord;
        std::string path(&bytes[at + 1], kRecord - 1);
        const std::size_t end = path.find('\0');
        // A path of exactly 255 characters has no zero byte after it. The search then gives npos,
        // the padding is empty, and the substr below returns the whole path.
        const std::string padding = end == std::string::npos ? "" : path.substr(end);
        EXPECT_EQ(padding, std::string(padding.size(), '\0')) << "record " << at / kRecord;
        paths.push_back(path.substr(0, end));
    }
    return paths;
}

// The expected list: breadth first, each directory's subdirectories in the order the file
// system lists them, links never followed, paths that do not fit in 255 left out.
std::vector<std::string> breadth_first(const std::string& native_start, const std::string& prefix) {
    // Builds the expected list with std::filesystem, apart from SUBDIR. Each queue entry pairs a
    // native directory with the text its children's paths begin with, separator included, so the
    // form of the start carries down to every level.
    std::vector<std::string> result;
    std::deque<std::pair<std::string, std::string>> queue{{native_start, prefix}};
    while (!queue.empty()) {
        // This copies the front pair, so both names stay valid after pop_front.
        auto [dir, shown] = queue.front();
        queue.pop_front();
        std::error_code ec;
        // With the error code overloads, a directory that cannot be read gives no entries instead
        // of throwing.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            // symlink_status looks at the link itself, so a link to a directory is not taken for
            // one.
            if (it->symlink_status().type() != fs::file_type::directory) continue;
            const std::string name = it->path().filename().string();
            const std::string path = shown + name;
            // A path left out here is not queued either, so everything below it is missing from
            // the list too.
            if (path.size() > 255 || name.find('\\') != std::string::npos) continue;
            result.push_back(path);
            queue.emplace_back(it->path().string(), path + "\\");
        }
    }
    return result;
}

class Subdir : public paths_test::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        make_dirs("tree");
        // The list lies next to "tree", outside the part that is walked. The two strings name the
        // same file: the native one for reading it back, the other for SUBDIR.
        list_ = native("list.dat");
        list_win_ = win("list.dat");
    }
    std::string list_, list_win_;
};

TEST_F(Subdir, RecordsTheTreeBreadthFirstByteForByte) {
    make_dirs("tree/A/X");
    make_dirs("tree/B/Y");
    const std::string d = win("tree") + "\\";
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(list_win_)), 0);
    const auto records = read_list(list_);
    ASSERT_EQ(records.size(), 4u);
    // The two first-level directories come first, in the order the search returns them,
    // then the children of each in the same order.
    const std::string first = records[0].substr(d.size());
    const std::string second = first == "A" ? "B" : "A";
    const std::vector<std::string> expected = {d + first, d + second, d + first + "\\" + (first == "A" ? "X" : "Y"),
                                               d + second + "\\" + (second == "A" ? "X" : "Y")};
    EXPECT_EQ(records, expected);

    // Compares the first record as raw bytes, without read_list. The wanted array starts as all
    // zeros, which supplies the padding after the path.
    std::ifstream in(list_, std::ios::binary);
    std::array<char, kRecord> record{};
    in.read(record.data(), kRecord);
    std::array<char, kRecord> wanted{};
    wanted[0] = static_cast<char>(255);
    std::copy(expected[0].begin(), expected[0].end(), wanted.begin() + 1);
    EXPECT_EQ(record, wanted);
}

TEST_F(Subdir, ListsHiddenAndEmptyDirectoriesButNoFiles) {
    make_dirs("tree/.hidden/inner");
    make_dirs("tree/empty");
    make_dirs("tree/full/a/b/c");
    make_file("tree/file");
    make_file("tree/full/file.txt");
    make_file("tree/.hidden/.dotfile");
    for (int i = 0; i < 300; ++i) make_dirs("tree/wide/d" + std::to_string(i)); // several blocks
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(list_win_)), 0);
    EXPECT_EQ(read_list(list_), breadth_first(native("tree"), win("tree") + "\\"));
    // .hidden and inner, empty, the four levels from full to c, wide and its 300 children: 308
    // records. The fixed count catches the case where both lists lack the same names.
    EXPECT_EQ(read_list(list_).size(), 2u + 1 + 4 + 1 + 300);
}

TEST_F(Subdir, PathsFollowTheFormOfTheStart) {
    make_dirs("tree/SUB/INNER");
    // The relative starts below all mean the current directory, so it has to be "tree". The list
    // file is given by its full path and is not affected.
    enter("tree");
    struct Case {
        const char* start;
        const char* prefix;
    };
    // "C:" gets no backslash after it, because "C:\SUB" would be a path from the root and not from
    // the current directory. The last two starts already end in a separator, which must not be
    // doubled.
    for (const Case& c : {Case{"", ""}, Case{"C:", "C:"}, Case{".", ".\\"}, Case{".\\", ".\\"}, Case{"./", ".\\"}}) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(nuvel32::SUBDIR(c.start, ss(list_win_)), 0);
        const std::string p = c.prefix;
        EXPECT_EQ(read_list(list_), (std::vector<std::string>{p + "SUB", p + "SUB\\INNER"}));
    }
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree") + "\\"), ss(list_win_)), 0);
    EXPECT_EQ(read_list(list_), (std::vector<std::string>{win("tree/SUB"), win("tree/SUB/INNER")}));
    // A native start: its slashes become backslashes, so no record mixes the two.
    const std::string native_start = native("tree");
    ASSERT_EQ(nuvel32::SUBDIR(ss(native_start), ss(list_win_)), 0);
    const std::string d = win("tree").substr(2) + "\\"; // \tmp\...\tree\ without the drive
    EXPECT_EQ(read_list(list_), (std::vector<std::string>{d + "SUB", d + "SUB\\INNER"}));
}

TEST_F(Subdir, NothingToListGivesAnEmptyListFile) {
    make_file("tree/only_a_file");
    make_file("plain");
    // An empty tree of directories, a missing start, a file, another drive, a network share and a
    // start that already fills all 255 characters: none is an error, and each gives result 0 with
    // an empty list.
    for (const std::string& start : {win("tree"), win("missing"), win("plain"), std::string(R"(D:\)"),
                                     std::string(R"(\\server\share)"), std::string(255, 's')}) {
        SCOPED_TRACE(start);
        // A thousand bytes is not a whole number of records, and the size check below shows
        // whether any of them are left.
        std::ofstream(list_) << std::string(1000, 'j'); // emptied, not appended to
        EXPECT_EQ(nuvel32::SUBDIR(ss(start), ss(list_win_)), 0);
        EXPECT_EQ(fs::file_size(list_), 0u);
    }
}

TEST_F(Subdir, AListFileThatCannotBeMadeOrWritten) {
    make_dirs("tree/A");
    EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(win("missing/list.dat"))), 1);
    EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), ""), 1);
    EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(win("tree"))), 1); // a directory
    EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), R"(D:\list.dat)"), 1);
    if (fs::exists("/dev/full")) {
        // The list has a single record here and 301 after the loop below. The result must be 1 for
        // both, whether the refusal comes early or only at the end.
        EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), R"(C:\dev\full)"), 1); // refuses every write
        for (int i = 0; i < 300; ++i) make_dirs("tree/A/d" + std::to_string(i));
        EXPECT_EQ(nuvel32::SUBDIR(ss(win("tree")), R"(C:\dev\full)"), 1);
    }
}

TEST_F(Subdir, LinksAreNeverFollowed) {
    make_dirs("tree/A/B");
    make_dirs("elsewhere/C");
    // Following this link would lead back to the top of the tree and start the walk again. The
    // next ones point to the parent, out of the tree, and to nothing.
    fs::create_directory_symlink(native("tree"), native("tree/A/B/loop"));
    fs::create_directory_symlink("..", native("tree/A/up"));
    fs::create_directory_symlink(native("elsewhere"), native("tree/out"));
    fs::create_symlink(native("nothing"), native("tree/dangling"));
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(list_win_)), 0);
    const std::string d = win("tree") + "\\";
    // B is walked like any directory but holds only the link, so nothing follows it.
    EXPECT_EQ(read_list(list_), (std::vector<std::string>{d + "A", d + "A\\B"}));
}

TEST_F(Subdir, PathsLongerThan255AreNeitherRecordedNorWalked) {
    // Levels of 50 characters: the deeper ones no longer fit in a record.
    std::string native_path = "tree";
    for (int level = 0; level < 6; ++level) {
        native_path += "/" + std::string(50, static_cast<char>('a' + level));
        make_dirs(native_path);
    }
    make_dirs("tree/short");
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(list_win_)), 0);
    const auto records = read_list(list_);
    const auto expected = breadth_first(native("tree"), win("tree") + "\\");
    EXPECT_EQ(records, expected);
    // Each level takes 51 characters with its separator, except that the last one needs none,
    // hence the + 1. If win("tree") has 30 characters, 31 go to the prefix and 225 / 51 gives 4
    // levels: the fourth path has 234 characters, a fifth would have 285.
    const std::size_t fitting = (255 - (win("tree").size() + 1) + 1) / 51; // levels that fit
    // The one extra record is "tree/short", which shows that the walk goes on beside the branch
    // that became too long.
    EXPECT_EQ(records.size(), fitting + 1);
    for (const auto& path : records) EXPECT_LE(path.size(), 255u);
}

// A backslash inside a native name would read back as separators: a directory named
// "..\outside" in the tree must not lead the walk out of it.
TEST_F(Subdir, NamesWithABackslashAreNeitherRecordedNorWalked) {
    // This is what the walk would find if it read the name "..\outside" as a path.
    make_dirs("outside/secret");
    make_dirs("tree/A");
    make_dirs("tree/..\\outside");
    // Placed one level down, with enough ".." parts to climb out of the tree from there as well.
    make_dirs("tree/A/..\\..\\..\\outside");
    make_dirs("tree/A/B\\C");
    ASSERT_EQ(nuvel32::SUBDIR(ss(win("tree")), ss(list_win_)), 0);
    const std::string d = win("tree") + "\\";
    EXPECT_EQ(read_list(list_), (std::vector<std::string>{d + "A"}));
    EXPECT_EQ(read_list(list_), breadth_first(native("tree"), d));
}

TEST_F(Subdir, ADirectoryThatCannotBeEnteredIsListedButNotWalked) {
    make_dirs("tree/open/inner");
    make_dirs("tree/closed/hidden_below");
    // Mode 0 takes away the right to read or enter the directory, but its name can still be read
    // from its parent.
    chmod(native("tree/closed").c_str(), 0);
    const std::string start = win("tree");
    const std::string list = win("lists");
    make_dirs("lists");
    // SUBDIR has to create its list in this directory as the other user, so that user must be able
    // to write there.
    paths_test::give_to_unprivileged_user(native("lists"));
    const int result =
        paths_test::run_without_privileges([&] { return nuvel32::SUBDIR(ss(start), ss(list + "\\list.dat")); });
    ASSERT_EQ(result, 0);
    auto records = read_list(native("lists/list.dat"));
    // The order of "closed" and "open" is up to the file system. Sorting settles it, so this test
    // checks which names are listed and not their order.
    std::sort(records.begin(), records.end());
    const std::string d = start + "\\";
    // "closed" is recorded but "hidden_below" is not, and the result is still 0: a directory that
    // cannot be read does not stop the walk.
    EXPECT_EQ(records, (std::vector<std::string>{d + "closed", d + "open", d + "open\\inner"}));
}

} // namespace
