// The library's paths where Windows differs from one drive C:: the environment's hidden
// "=X:" entries, a network current directory, a second drive D: with its own current
// directory, and names that the program's code page cannot write. D: and \\SERVER\share are
// the test prefix's (scripts/test_windows.sh links them); without them those tests skip.
#include <gtest/gtest.h>

#include <support/temp_dir.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <nuvel32/paths.h>
#include <platform/fs.h>

using nuvel32::ShortString;

namespace {

namespace fs = std::filesystem;

constexpr const char* kShare = R"(\\SERVER\share)";

std::string str(const ShortString& s) { return std::string(s.view()); }
ShortString ss(const std::string& s) { return ShortString(std::string_view(s)); }

bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The value of an environment entry, hidden "=X:" ones included; none when it is not set.
std::optional<std::string> env(const char* name) {
    char value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::nullopt;
    return std::string(value, length);
}

void set_env(const char* name, const std::optional<std::string>& value) {
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

// A new folder under base (a drive's root or a share), removed with its content at the end.
class Folder {
public:
    explicit Folder(const std::string& base) {
        static std::mt19937 random{std::random_device{}()};
        path_ = base + "\\nuvel32_paths_" + std::to_string(random());
        ok_ = CreateDirectoryA(path_.c_str(), nullptr) != 0;
    }
    ~Folder() {
        std::error_code ec;
        if (ok_) fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool ok_ = false;
};

// Puts back the current directory and the "=X:" entries a test changes.
class WindowsPaths : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t current[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, current);
        kept_ = current;
        for (char letter = 'A'; letter <= 'Z'; ++letter) drives_.push_back(env(drive_entry(letter).c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryW(kept_.c_str());
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            set_env(drive_entry(letter).c_str(), drives_[static_cast<std::size_t>(letter - 'A')]);
    }
    static std::string drive_entry(char letter) { return std::string("=") + letter + ":"; }

    std::wstring kept_;
    std::vector<std::optional<std::string>> drives_;
};

// ---- environment ---------------------------------------------------------------------------

// The C runtime keeps "=C:=C:\work" entries; an empty name between two percent signs must not
// find them.
TEST_F(WindowsPaths, AnEmptyVariableNameFindsNoHiddenEntry) {
    set_env("=C:", std::string(R"(C:\work)"));
    ASSERT_EQ(env("=C:"), std::optional<std::string>(R"(C:\work)"));
    for (const char* text : {"a%%b", "%%", "%%%%"}) {
        EXPECT_EQ(str(nuvel32::EXPANDENVIRONMENT(text)), text);
        EXPECT_EQ(str(nuvel32::ESPANSIONE(text, false)), text);
    }
}

// ---- a network current directory -------------------------------------------------------

TEST_F(WindowsPaths, TheDriveOfANetworkDirectoryIsItsShare) {
    if (!is_directory(std::string(kShare) + "\\")) GTEST_SKIP() << "no share " << kShare << " in this prefix";
    Folder top(kShare);
    ASSERT_TRUE(top.ok());
    const std::string name = top.path().substr(std::string(kShare).size() + 1);
    const std::string deep = top.path() + R"(\dir\A)";
    ASSERT_TRUE(fs::create_directories(deep));
    ASSERT_TRUE(platform::CHANGE_DIRECTORY(deep));

    const std::string share(kShare);
    const std::pair<std::string, std::string> cases[] = {
        {R"(\x)", share + R"(\x)"},
        {R"(\..\x)", share + R"(\x)"},
        {R"(\)", share + R"(\)"},
        {"x", deep + R"(\x)"},
        {"", deep + R"(\)"},
        {"..", top.path() + R"(\dir)"},
        {R"(..\..\..\..\..\x)", share + R"(\x)"}, // no climbing above the share
        {R"(C:\x)", R"(C:\x)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(str(nuvel32::FEXPAND2(ss(text))), expected) << text;

    // As Windows itself puts the share in front.
    char full[MAX_PATH];
    ASSERT_NE(GetFullPathNameA(R"(\x)", MAX_PATH, full, nullptr), 0U);
    EXPECT_EQ(str(nuvel32::FEXPAND2(R"(\x)")), full);
    EXPECT_EQ(str(nuvel32::TRUNCPATH(R"(\x)", 255)), share + R"(\x)");

    // A directory made from a root-relative name lands on the share.
    EXPECT_EQ(nuvel32::NEWDIR(ss("\\" + name + R"(\made)")), 0);
    EXPECT_TRUE(nuvel32::ISDIR(ss(top.path() + R"(\made)")));

    // The share's root as the current directory (Wine reads it without a final backslash).
    ASSERT_TRUE(platform::CHANGE_DIRECTORY(share));
    EXPECT_EQ(str(nuvel32::FEXPAND2("x")), share + R"(\x)");
    EXPECT_EQ(str(nuvel32::FEXPAND2(R"(\x)")), share + R"(\x)");
}

// ---- a second drive ----------------------------------------------------------------------

// NEWDIR walks the other drive and leaves every drive's current directory as it found it, the
// hidden "=D:" entry included, so a later "D:x" lands where it did before.
TEST_F(WindowsPaths, NewdirOnAnotherDriveLeavesItsDirectory) {
    if (!is_directory("D:\\")) GTEST_SKIP() << "no drive D: in this prefix";
    support::TempDir home("drives");
    Folder d("D:");
    ASSERT_TRUE(d.ok());
    std::ofstream(d.path() + R"(\file)") << "x";

    for (bool drive_entry_set : {false, true}) {
        SCOPED_TRACE(drive_entry_set ? "D: has its own directory" : "D: has no =D: entry");
        set_env("=D:", std::nullopt);
        if (drive_entry_set) {
            ASSERT_TRUE(platform::CHANGE_DIRECTORY(d.path())); // sets =D:
        }
        ASSERT_TRUE(platform::CHANGE_DIRECTORY(home.path()));
        const std::optional<std::string> entry = env("=D:");
        const std::string drive_d = platform::DRIVE_DIRECTORY('D');
        const std::string drive_c = platform::DRIVE_DIRECTORY(home.path()[0]);
        const std::string before = str(nuvel32::FEXPAND2("D:x"));
        EXPECT_EQ(before, drive_entry_set ? d.path() + R"(\x)" : R"(D:\x)");

        // Drive-relative: from D:'s own directory, or from its root when it has none.
        const std::string folder = drive_entry_set ? "" : d.path().substr(3) + "\\";
        const std::string made = "D:" + folder + (drive_entry_set ? R"(nd\z)" : R"(nd2\z)");
        EXPECT_EQ(nuvel32::NEWDIR(ss(made)), 0);
        EXPECT_EQ(nuvel32::NEWDIR(ss(made)), -4);                        // there already: made nothing
        EXPECT_EQ(nuvel32::NEWDIR(ss("D:" + folder + R"(file\x)")), -3); // a file blocks the way

        EXPECT_EQ(platform::CURRENT_DIRECTORY(), home.path());
        EXPECT_EQ(env("=D:"), entry);
        EXPECT_EQ(platform::DRIVE_DIRECTORY('D'), drive_d);
        EXPECT_EQ(platform::DRIVE_DIRECTORY(home.path()[0]), drive_c);
        EXPECT_EQ(str(nuvel32::FEXPAND2("D:x")), before);
    }
    EXPECT_TRUE(nuvel32::ISDIR(ss(d.path() + R"(\nd\z)")));
    EXPECT_TRUE(nuvel32::ISDIR(ss(d.path() + R"(\nd2\z)")));
}

// A drive that does not exist reads as its root, whatever "=Y:" entry is left over.
TEST_F(WindowsPaths, AMissingDriveReadsAsItsRoot) {
    if (is_directory("Y:\\")) GTEST_SKIP() << "this prefix has a drive Y:";
    set_env("=Y:", std::string(R"(Y:\stale)"));
    EXPECT_EQ(nuvel32::NEWDIR(R"(Y:x)"), -1);
    EXPECT_EQ(env("=Y:"), std::optional<std::string>(R"(Y:\stale)"));
    if (under_wine()) GTEST_SKIP() << "Wine 8 follows a stale =Y: entry for a drive that does not exist";
    EXPECT_EQ(str(nuvel32::FEXPAND2("Y:x")), R"(Y:\x)");
}

// ---- names outside the code page -------------------------------------------------------

// A tree with a directory and a file whose names the program's code page (1252) cannot write,
// made through the wide functions. Every listing names them by their short names, which lead
// to the same entries, or leaves them out when they have none; never by a spelling that
// names nothing or another entry.
class OutsideCodePage : public WindowsPaths {
protected:
    void SetUp() override {
        WindowsPaths::SetUp();
        root_ = dir_.path();
        const std::wstring wide_root(root_.begin(), root_.end()); // the temporary path is ASCII
        ASSERT_TRUE(CreateDirectoryW((wide_root + L"\\\u03A9mega").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((wide_root + L"\\\u03A9mega\\inner").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((wide_root + L"\\plain").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((wide_root + L"\\only").c_str(), nullptr));
        HANDLE file = CreateFileW((wide_root + L"\\only\\\u03A9.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "abc", 3, &written, nullptr);
        CloseHandle(file);
        directory_short_ = short_name(wide_root + L"\\\u03A9mega");
        file_short_ = short_name(wide_root + L"\\only\\\u03A9.txt");
    }

    // The short name of an entry in the code page; empty when the system has none.
    static std::string short_name(const std::wstring& path) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return {};
        FindClose(search);
        char name[MAX_PATH] = {};
        BOOL lossy = FALSE;
        WideCharToMultiByte(CP_ACP, 0, found.cAlternateFileName, -1, name, MAX_PATH, nullptr, &lossy);
        return lossy ? std::string() : std::string(name);
    }

    support::TempDir dir_{"codepage"};
    std::string root_;
    std::string directory_short_, file_short_;
};

TEST_F(OutsideCodePage, SubdirListsOnlyDirectoriesThatExist) {
    const std::string list = root_ + "\\list.dat";
    ASSERT_EQ(nuvel32::SUBDIR(ss(root_), ss(list)), 0);
    std::set<std::string> names;
    for (const ShortString& path : nuvel32::SubdirRecords(ss(list))) {
        EXPECT_TRUE(is_directory(str(path))) << path;
        names.insert(str(path));
    }
    std::set<std::string> expected{root_ + "\\plain", root_ + "\\only"};
    if (!directory_short_.empty()) {
        expected.insert(root_ + "\\" + directory_short_);
        expected.insert(root_ + "\\" + directory_short_ + "\\inner"); // the subtree is kept
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.count(root_ + "\\Omega"), 0U); // the code page's nearest spelling names nothing
}

TEST_F(OutsideCodePage, SearchesNameEntriesTheirShortNamesReach) {
    if (file_short_.empty() || directory_short_.empty()) GTEST_SKIP() << "the file system keeps no short names";
    // A folder holding one such file is not empty; its file is found by its short name.
    EXPECT_FALSE(nuvel32::DIREMPTY(ss(root_ + "\\only")));
    EXPECT_EQ(nuvel32::EXIST(ss(root_ + "\\only\\" + file_short_)), 3);
    EXPECT_EQ(nuvel32::EXIST(ss(root_ + "\\only\\O.txt")), -1);
    EXPECT_TRUE(nuvel32::ISDIR(ss(root_ + "\\" + directory_short_ + "\\inner")));

    std::set<std::string> found;
    platform::DirectorySearch search;
    platform::DirectoryEntry entry;
    for (bool more = platform::FIND_FIRST(root_ + "\\*.*", platform::SearchKinds::kEverything, search, entry); more;
         more = platform::FIND_NEXT(search, entry))
        found.insert(std::string(entry.view()));
    platform::FIND_END(search);
    EXPECT_EQ(found, (std::set<std::string>{".", "..", "plain", "only", directory_short_}));
}

} // namespace
