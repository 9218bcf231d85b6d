// A real temporary directory tree for the path tests, entered as the current directory
// and removed afterwards, and a controlled environment restored after each test.
#ifndef TESTS_PATHS_FS_FIXTURE_H
#define TESTS_PATHS_FS_FIXTURE_H

#include <support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace paths_test {

// The drive form of a native absolute path: C:\ followed by the path with backslashes.
inline std::string drive_form(const std::string& native) {
    std::string text = "C:";
    for (char c : native) text.push_back(c == '/' ? '\\' : c);
    if (text.size() == 2) text.push_back('\\');
    return text;
}

constexpr uid_t kNobody = 65534;

// Runs check in a child process without root's privileges (as the user nobody when the
// tests run as root, since permission bits do not stop root) and returns what it returns,
// or 200 and more when the child could not run or did not end normally.
template <typename Check>
int run_without_privileges(Check check) {
    pid_t child = fork();
    if (child < 0) return 200;
    if (child == 0) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(201);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 202;
    return WEXITSTATUS(status);
}

// Hands a file or directory to the user that run_without_privileges runs as.
inline void give_to_unprivileged_user(const std::string& path) {
    if (geteuid() == 0) {
        [[maybe_unused]] int ignored = chown(path.c_str(), kNobody, kNobody);
    }
}

class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        // Open to every user, so that checks run without privileges can reach the tree.
        std::filesystem::permissions(root_, std::filesystem::perms::all);
        std::filesystem::current_path(root_);
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        for (const auto& [name, value] : saved_env_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

    // The native path of name inside the tree.
    std::string native(const std::string& name) const { return root_ + "/" + name; }
    // The Windows-form full path of name inside the tree ("" for the tree itself).
    std::string win(const std::string& name = "") const {
        std::string base = drive_form(root_);
        if (name.empty()) return base;
        std::string text = base + "\\";
        for (char c : name) text.push_back(c == '/' ? '\\' : c);
        return text;
    }

    void make_dirs(const std::string& name) const { std::filesystem::create_directories(native(name)); }
    void make_file(const std::string& name, std::size_t size = 0) const {
        std::ofstream out(native(name), std::ios::binary);
        out << std::string(size, 'x');
    }
    void enter(const std::string& name) const { std::filesystem::current_path(native(name)); }
    std::string current() const { return std::filesystem::current_path().string(); }

    // Sets (or, with nullptr, removes) a variable for this test only.
    void set_env(const std::string& name, const char* value) {
        if (!saved_env_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }

    support::TempDir tree_{"nuvel32_paths"}; // removed, permissions given back, after TearDown
    const std::string root_ = tree_.path();
    std::filesystem::path previous_;
    std::map<std::string, std::optional<std::string>> saved_env_;
};

} // namespace paths_test

#endif
