// Temporary directories for tests (see temp_dir.h).
#include <support/temp_dir.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 100;
constexpr int kRandomLetters = 6;

// A name no other test process is likely to pick: the stem and six random letters and
// digits, as mkdtemp makes them (paths keep the length tests may count on).
std::string candidate_name(std::string_view stem) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Seeded once per process, so later names continue one random sequence.
    static std::mt19937_64 random{std::random_device{}()};
    std::string name(stem);
    name += '_';
    for (int i = 0; i < kRandomLetters; ++i) name += kLetters[random() % kLetters.size()];
    return name;
}

} // namespace

TempDir::TempDir(std::string_view stem) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // create_directory() returns false without an error when the name exists, so a taken name just
    // leads to another attempt. canonical() then resolves links, so path_ is the directory's real
    // absolute path; an empty path_ after the last attempt ends the test program.
    for (int attempt = 0; attempt < kNameAttempts && path_.empty(); ++attempt) {
        const fs::path candidate = base / candidate_name(stem);
        if (fs::create_directory(candidate, ec)) path_ = fs::canonical(candidate, ec).string();
    }
    if (path_.empty()) {
        std::fprintf(stderr, "cannot make a temporary directory in %s\n", base.string().c_str());
        std::abort();
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    const auto owner_all = fs::perms::owner_all;
    const auto add = fs::perm_options::add;
    // Removing an entry needs write and search permission on its directory, which a test may have
    // taken away. The owner's rights are added to each directory before the iterator steps into
    // it. Symbolic links are skipped because permissions() follows them and would change a target
    // outside the tree.
    fs::permissions(path_, owner_all, add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), owner_all, add, ec);
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::path(std::string_view name) const { return (fs::path(path_) / name).string(); }

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace support
