// Paths on Windows: native as they are, the current directory of the process and of each
// drive, making directories and the attributes of a path.
#include <platform/fs.h>

#include <windows.h>

#include <string>
#include <vector>

#include "fs_common.h"

namespace platform {

using namespace fs_common;

namespace {

bool is_drive_alone(std::string_view path) { return path.size() == 2 && path[1] == ':'; }

// GetCurrentDirectoryA or GetFullPathNameA into a text; empty when the call fails.
template <typename Call>
std::string text_of(Call call) {
    std::string text(MAX_PATH, '\0');
    DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length >= text.size()) {
        text.resize(length);
        length = call(static_cast<DWORD>(text.size()), text.data());
    }
    if (length == 0 || length >= text.size()) return {};
    text.resize(length);
    return text;
}

std::string current_directory() {
    return text_of([](DWORD size, char* buffer) { return GetCurrentDirectoryA(size, buffer); });
}

// The environment keeps each drive's current directory in a variable named "=X:", as the
// command interpreter and the C runtime do; "X:" alone then resolves to it.
void remember_drive_directory() {
    const std::string current = current_directory();
    if (current.size() < 2 || current[1] != ':') return;
    const char name[] = {'=', upper_ascii(current[0]), ':', '\0'};
    SetEnvironmentVariableA(name, current.c_str());
}

bool enter(const std::string& path) {
    if (SetCurrentDirectoryA(path.c_str()) == 0) return false;
    remember_drive_directory();
    return true;
}

// Directories remembered by REMEMBER_DIRECTORY, by the handle's number; empty slots are free.
std::vector<std::string> g_saved;

} // namespace

bool NATIVE_PATH(std::string_view path, std::string& native) {
    native.clear();
    if (path.find('\0') != std::string_view::npos) return false;
    native.assign(path);
    return true;
}

bool DRIVE_PATH(std::string_view native, std::string& path) {
    path.clear();
    if (native.find('\0') != std::string_view::npos) return false;
    path.assign(native);
    return true;
}

std::string CURRENT_DIRECTORY() {
    const std::string current = current_directory();
    return current.empty() ? std::string("C:\\") : current;
}

std::string DRIVE_DIRECTORY(char letter) {
    const char drive[] = {upper_ascii(letter), ':', '\0'};
    std::string directory =
        text_of([&](DWORD size, char* buffer) { return GetFullPathNameA(drive, size, buffer, nullptr); });
    if (directory.empty()) return std::string(drive) + "\\";
    // Only a root keeps its closing backslash; Wine adds one to any folder.
    if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
    return directory;
}

bool CHANGE_DIRECTORY(std::string_view path) {
    if (path.empty()) return true;
    std::string native;
    if (!NATIVE_PATH(path, native)) return false;
    if (is_drive_alone(path)) native = DRIVE_DIRECTORY(path[0]); // that drive's own directory
    return enter(native);
}

bool REMEMBER_DIRECTORY(SavedDirectory& saved) {
    saved.handle = -1;
    std::string current = current_directory();
    if (current.empty()) return false;
    std::size_t slot = 0;
    while (slot < g_saved.size() && !g_saved[slot].empty()) ++slot;
    if (slot == g_saved.size()) g_saved.emplace_back();
    g_saved[slot] = std::move(current);
    saved.handle = static_cast<int>(slot);
    return true;
}

bool RETURN_TO_DIRECTORY(const SavedDirectory& saved) {
    if (saved.handle < 0 || static_cast<std::size_t>(saved.handle) >= g_saved.size()) return false;
    const std::string& path = g_saved[static_cast<std::size_t>(saved.handle)];
    return !path.empty() && enter(path);
}

void FORGET_DIRECTORY(SavedDirectory& saved) {
    if (saved.handle >= 0 && static_cast<std::size_t>(saved.handle) < g_saved.size()) {
        g_saved[static_cast<std::size_t>(saved.handle)].clear();
    }
    saved.handle = -1;
}

bool MAKE_DIRECTORY(std::string_view path) {
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    return CreateDirectoryA(native.c_str(), nullptr) != 0;
}

bool PATH_ATTRIBUTES(std::string_view path, std::uint32_t& attributes) {
    attributes = 0;
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    const DWORD found = GetFileAttributesA(native.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    attributes = found;
    return true;
}

} // namespace platform
