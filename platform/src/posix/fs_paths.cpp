// Windows-form paths on POSIX: the native path, the current directory, making directories
// and the attributes of a path. The whole file system is drive C:, whose root is /.
#include <platform/fs.h>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs_common.h"

namespace platform {

using namespace fs_common;

namespace {

constexpr char kOnlyDrive = 'C';
constexpr mode_t kNewDirectoryMode = 0777; // narrowed by the process's umask

bool is_drive_alone(std::string_view path) { return path.size() == 2 && path[1] == ':'; }

// The drive form of a native absolute path: C: and the path with backslashes.
std::string drive_form(std::string_view native) {
    std::string text = "C:";
    for (char c : native) text.push_back(c == '/' ? '\\' : c);
    if (text.size() == 2) text.push_back('\\');
    return text;
}

// The last component of a native path, for the hidden bit.
std::string_view last_component(std::string_view native) {
    while (native.size() > 1 && native.back() == '/') native.remove_suffix(1);
    std::size_t slash = native.rfind('/');
    return slash == std::string_view::npos ? native : native.substr(slash + 1);
}

} // namespace

bool NATIVE_PATH(std::string_view path, std::string& native) {
    native.clear();
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return false;
    if (path.size() >= 2 && path[1] == ':') {
        if (to_upper(path[0]) != kOnlyDrive) return false;
        path.remove_prefix(2);
        if (path.empty()) {
            native.push_back('.'); // the current directory of drive C
            return true;
        }
    }
    native.reserve(path.size());
    for (char c : path) native.push_back(c == '\\' ? '/' : c);
    return true;
}

bool DRIVE_PATH(std::string_view native, std::string& path) {
    path.clear();
    if (native.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
    if (!native.empty() && native[0] == '/') {
        path = drive_form(native);
    } else {
        // A relative name such as "a:b" would read as drive a: in the Windows form.
        if (native.size() >= 2 && native[1] == ':') path = ".\\";
        for (char c : native) path.push_back(c == '/' ? '\\' : c);
    }
    return true;
}

// A current directory below a name holding a backslash cannot be told in the drive form:
// written there it would name another directory, so it reads as the root, as one that
// cannot be read at all does.
std::string CURRENT_DIRECTORY() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr || buffer[0] != '/') return "C:\\";
    if (std::string_view(buffer).find('\\') != std::string_view::npos) return "C:\\";
    return drive_form(buffer);
}

std::string DRIVE_DIRECTORY(char letter) {
    if (to_upper(letter) == kOnlyDrive) return CURRENT_DIRECTORY();
    std::string root(1, to_upper(letter));
    root += ":\\";
    return root;
}

bool CHANGE_DIRECTORY(std::string_view path) {
    if (path.empty()) return true;
    if (is_drive_alone(path)) return to_upper(path[0]) == kOnlyDrive;
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    return chdir(native.c_str()) == 0;
}

bool REMEMBER_DIRECTORY(SavedDirectory& saved) {
#ifdef O_PATH
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    saved.handle = open(".", kFlags);
    return saved.handle >= 0;
}

bool RETURN_TO_DIRECTORY(const SavedDirectory& saved) { return saved.handle >= 0 && fchdir(saved.handle) == 0; }

void FORGET_DIRECTORY(SavedDirectory& saved) {
    if (saved.handle >= 0) close(saved.handle);
    saved.handle = -1;
}

bool MAKE_DIRECTORY(std::string_view path) {
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    return mkdir(native.c_str(), kNewDirectoryMode) == 0;
}

bool PATH_ATTRIBUTES(std::string_view path, std::uint32_t& attributes) {
    attributes = 0;
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    struct stat own {};
    struct stat target {};
    if (lstat(native.c_str(), &own) != 0 || stat(native.c_str(), &target) != 0) return false;
    attributes = attributes_of(target, last_component(native));
    if (S_ISLNK(own.st_mode)) attributes |= kAttrReparsePoint;
    return true;
}

} // namespace platform
