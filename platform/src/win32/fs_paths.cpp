// Paths on Windows: native as they are, the current directory of the process and of each
// drive, making directories and the attributes of a path.
#include <platform/fs.h>

#include <windows.h>

#include <array>
#include <cstring>
#include <optional>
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
    const char name[] = {'=', to_upper(current[0]), ':', '\0'};
    SetEnvironmentVariableA(name, current.c_str());
}

bool enter(const std::string& path) {
    if (SetCurrentDirectoryA(path.c_str()) == 0) return false;
    remember_drive_directory();
    return true;
}

constexpr std::size_t kDriveCount = 26;

// The "=X:" entries of the environment, by drive letter; a drive without one has none.
using DriveDirectories = std::array<std::optional<std::string>, kDriveCount>;

DriveDirectories drive_directories() {
    DriveDirectories drives;
    char* block = GetEnvironmentStringsA();
    if (block == nullptr) return drives;
    // Entries follow each other, each ended by a zero; an empty one ends the block.
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const char letter = to_upper(entry[0] == '=' ? entry[1] : '\0');
        if (letter >= 'A' && letter <= 'Z' && entry[2] == ':' && entry[3] == '=')
            drives[static_cast<std::size_t>(letter - 'A')] = std::string(entry + 4);
    }
    FreeEnvironmentStringsA(block);
    return drives;
}

// Puts every drive's "=X:" entry back as it was, removing the ones that were not there.
void restore_drive_directories(const DriveDirectories& drives) {
    const DriveDirectories now = drive_directories();
    for (std::size_t i = 0; i < kDriveCount; ++i) {
        if (now[i] == drives[i]) continue;
        const char name[] = {'=', static_cast<char>('A' + i), ':', '\0'};
        SetEnvironmentVariableA(name, drives[i] ? drives[i]->c_str() : nullptr);
    }
}

// What REMEMBER_DIRECTORY holds: the current directory and every drive's own.
struct Remembered {
    std::string directory; // empty: the slot is free
    DriveDirectories drives;
};

// Directories remembered by REMEMBER_DIRECTORY, by the handle's number.
std::vector<Remembered> g_saved;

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
    const char drive[] = {to_upper(letter), ':', '\0'};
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
    while (slot < g_saved.size() && !g_saved[slot].directory.empty()) ++slot;
    if (slot == g_saved.size()) g_saved.emplace_back();
    g_saved[slot] = {std::move(current), drive_directories()};
    saved.handle = static_cast<int>(slot);
    return true;
}

bool RETURN_TO_DIRECTORY(const SavedDirectory& saved) {
    if (saved.handle < 0 || static_cast<std::size_t>(saved.handle) >= g_saved.size()) return false;
    const Remembered& remembered = g_saved[static_cast<std::size_t>(saved.handle)];
    if (remembered.directory.empty()) return false;
    const bool entered = enter(remembered.directory);
    restore_drive_directories(remembered.drives);
    return entered;
}

void FORGET_DIRECTORY(SavedDirectory& saved) {
    if (saved.handle >= 0 && static_cast<std::size_t>(saved.handle) < g_saved.size()) {
        g_saved[static_cast<std::size_t>(saved.handle)] = {};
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
