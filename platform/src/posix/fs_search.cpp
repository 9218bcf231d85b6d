// Directory search over POSIX directories: a Windows-form pattern, a name with the
// wildcards "*" and "?", entries with their attributes and sizes. Links are reported as
// links and never lead the search into a directory.
#include <platform/fs.h>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "fs_common.h"

namespace platform {

using namespace fs_common;

namespace {

constexpr std::string_view kEveryEntry = "*.*";

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The length of the directory part of a pattern: up to its last separator, or its drive.
std::size_t directory_part_length(std::string_view pattern) {
    for (std::size_t i = pattern.size(); i > 0; --i)
        if (is_separator(pattern[i - 1])) return i;
    return (pattern.size() >= 2 && pattern[1] == ':') ? 2 : 0;
}

// "*" matches any run of characters (the empty one included), "?" any one character.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern == kEveryEntry) return true;
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void set_name(DirectoryEntry& entry, std::string_view name) {
    entry.name_length = static_cast<std::uint8_t>(name.size());
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[name.size()] = '\0';
}

// Fills entry from an entry's own status (own) and, for a link, from what it leads to.
// Returns false when the entry is not of the kinds asked for.
bool describe(DirectoryEntry& entry, const struct stat& own, const struct stat* target, SearchKinds kinds) {
    std::string_view name = entry.view();
    if (S_ISLNK(own.st_mode)) {
        bool leads_to_file = target != nullptr && !S_ISDIR(target->st_mode);
        if (kinds == SearchKinds::kFilesOnly && !leads_to_file) return false;
        entry.attributes = kAttrReparsePoint | (is_hidden_name(name) ? kAttrHidden : 0);
        entry.size = 0;
        if (leads_to_file) {
            entry.attributes |= attributes_of(*target, name);
            if (S_ISREG(target->st_mode)) entry.size = static_cast<std::uint64_t>(target->st_size);
        }
        return true;
    }
    if (kinds == SearchKinds::kFilesOnly && S_ISDIR(own.st_mode)) return false;
    entry.attributes = attributes_of(own, name);
    entry.size = S_ISREG(own.st_mode) ? static_cast<std::uint64_t>(own.st_size) : 0;
    return true;
}

// The next entry of an open directory; null at its end, and null with search.failed set
// when reading it failed (readdir tells the two apart only by errno).
const dirent* read_entry(DirectorySearch& search, DIR* dir) {
    errno = 0;
    const dirent* item = readdir(dir);
    if (item == nullptr && errno != 0) search.failed = true;
    return item;
}

// Reads the next entry of an open directory that matches; false at the end or on failure.
bool next_from_stream(DirectorySearch& search, DirectoryEntry& entry) {
    DIR* dir = static_cast<DIR*>(search.stream);
    const std::string_view pattern(search.pattern, search.pattern_length);
    const int dir_fd = dirfd(dir);
    while (const dirent* item = read_entry(search, dir)) {
        std::string_view name(item->d_name);
        if (!fits_drive_form(name) || !matches(pattern, name)) continue;
        set_name(entry, name);
        if (item->d_type == DT_DIR) { // known without asking the file system again
            if (search.kinds == SearchKinds::kFilesOnly) continue;
            entry.attributes = kAttrDirectory | (is_hidden_name(name) ? kAttrHidden : 0);
            entry.size = 0;
            return true;
        }
        struct stat own {};
        if (fstatat(dir_fd, item->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
        struct stat target {};
        bool target_known = S_ISLNK(own.st_mode) && fstatat(dir_fd, item->d_name, &target, 0) == 0;
        if (describe(entry, own, target_known ? &target : nullptr, search.kinds)) return true;
    }
    return false;
}

// A pattern without wildcards names one entry: ask for it directly.
bool find_single(std::string_view pattern, std::string_view name, SearchKinds kinds, DirectoryEntry& entry) {
    std::string native;
    if (!NATIVE_PATH(pattern, native) || native.empty()) return false;
    struct stat own {};
    if (lstat(native.c_str(), &own) != 0) return false;
    struct stat target {};
    bool target_known = S_ISLNK(own.st_mode) && stat(native.c_str(), &target) == 0;
    set_name(entry, name);
    return describe(entry, own, target_known ? &target : nullptr, kinds);
}

} // namespace

bool FIND_FIRST(std::string_view pattern, SearchKinds kinds, DirectorySearch& search, DirectoryEntry& entry) {
    FIND_END(search);
    search.kinds = kinds;
    search.failed = false;
    const std::size_t split = directory_part_length(pattern);
    const std::string_view name = pattern.substr(split);
    if (name.empty() || name.size() > kLongestName) return false;
    if (!has_wildcard(name)) return find_single(pattern, name, kinds, entry);

    std::string native;
    if (!NATIVE_PATH(pattern.substr(0, split), native)) return false;
    // One character, not the literal ".": GCC 12 at -O3 takes the literal's copy into the
    // empty string for an overlapping memcpy and warns (-Wrestrict, a false alarm).
    if (native.empty()) native.assign(1, '.');
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr) return false;
    search.stream = dir;
    search.pattern_length = static_cast<std::uint8_t>(name.size());
    std::memcpy(search.pattern, name.data(), name.size());
    if (next_from_stream(search, entry)) return true;
    FIND_END(search);
    return false;
}

bool FIND_NEXT(DirectorySearch& search, DirectoryEntry& entry) {
    if (search.stream == nullptr) return false;
    return next_from_stream(search, entry);
}

void FIND_END(DirectorySearch& search) {
    if (search.stream != nullptr) closedir(static_cast<DIR*>(search.stream));
    search.stream = nullptr;
}

} // namespace platform
