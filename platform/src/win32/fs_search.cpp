// Directory search with FindFirstFileA: a pattern whose name may hold "*" and "?", matched
// as Windows matches names (without regard to case), entries with their attributes and
// sizes. Links and junctions are reported as links and never lead a search into a directory.
#include <platform/fs.h>

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kLongestName = 255;

HANDLE handle_of(const DirectorySearch& search) {
    return search.stream == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(search.stream);
}

std::uint64_t size_of(const WIN32_FIND_DATAA& found) {
    return (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

// Fills entry from what the search found; false when the entry is not of the kinds asked
// for or its name is too long to report.
bool describe(const WIN32_FIND_DATAA& found, SearchKinds kinds, DirectoryEntry& entry) {
    const std::size_t length = std::strlen(found.cFileName);
    if (length > kLongestName) return false;
    std::uint32_t attributes = found.dwFileAttributes;
    const bool is_directory = (attributes & kAttrDirectory) != 0;
    if (kinds == SearchKinds::kFilesOnly && is_directory) return false; // links to directories too
    if ((attributes & kAttrReparsePoint) != 0) attributes &= ~kAttrDirectory;
    std::memcpy(entry.name, found.cFileName, length + 1);
    entry.name_length = static_cast<std::uint8_t>(length);
    entry.attributes = attributes;
    entry.size = is_directory ? 0 : size_of(found);
    return true;
}

// The next entry the search finds that is of the kinds asked for; false at the end.
bool next_wanted(DirectorySearch& search, DirectoryEntry& entry) {
    WIN32_FIND_DATAA found{};
    while (FindNextFileA(handle_of(search), &found) != 0) {
        if (describe(found, search.kinds, entry)) return true;
    }
    return false;
}

} // namespace

bool FIND_FIRST(std::string_view pattern, SearchKinds kinds, DirectorySearch& search, DirectoryEntry& entry) {
    FIND_END(search);
    search.kinds = kinds;
    std::string native;
    if (!NATIVE_PATH(pattern, native) || native.empty()) return false;
    WIN32_FIND_DATAA found{};
    HANDLE handle = FindFirstFileA(native.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    search.stream = handle;
    if (describe(found, kinds, entry) || next_wanted(search, entry)) return true;
    FIND_END(search);
    return false;
}

bool FIND_NEXT(DirectorySearch& search, DirectoryEntry& entry) {
    if (search.stream == nullptr) return false;
    return next_wanted(search, entry);
}

void FIND_END(DirectorySearch& search) {
    if (search.stream != nullptr) FindClose(handle_of(search));
    search.stream = nullptr;
}

} // namespace platform
