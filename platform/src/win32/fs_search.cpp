// Directory search with FindFirstFileW: a pattern whose name may hold "*" and "?", matched
// as Windows matches names (without regard to case), entries with their attributes and
// sizes. Links and junctions are reported as links and never lead a search into a directory.
//
// Names travel in the code page of the file functions. An entry whose name that code page
// cannot write (a name made through the wide functions) is reported by its short name, which
// names the same entry; without a short name in the code page it is not reported at all,
// since the code page's nearest spelling would name another entry or none.
#include <platform/fs.h>

#include <windows.h>

#include <cwchar>
#include <string>

namespace platform {

namespace {

constexpr std::size_t kLongestName = 255;

HANDLE handle_of(const DirectorySearch& search) {
    return search.stream == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(search.stream);
}

// The code page in which the file functions take and give names.
UINT file_code_page() { return AreFileApisANSI() != 0 ? CP_ACP : CP_OEMCP; }

std::uint64_t size_of(const WIN32_FIND_DATAW& found) {
    return (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

// A wide name in the file code page; false when the code page cannot write it exactly (it
// would turn into another name on the way back) or it is longer than an entry can hold.
bool narrow_name(const wchar_t* wide, DirectoryEntry& entry) {
    const UINT page = file_code_page();
    const int wide_length = static_cast<int>(std::wcslen(wide));
    if (wide_length == 0) return false;
    const int length =
        WideCharToMultiByte(page, 0, wide, wide_length, entry.name, static_cast<int>(kLongestName), nullptr, nullptr);
    if (length <= 0) return false;
    wchar_t back[MAX_PATH];
    const int back_length = MultiByteToWideChar(page, 0, entry.name, length, back, MAX_PATH);
    if (back_length != wide_length || std::wmemcmp(back, wide, static_cast<std::size_t>(wide_length)) != 0)
        return false;
    entry.name[length] = '\0';
    entry.name_length = static_cast<std::uint8_t>(length);
    return true;
}

// Fills entry from what the search found; false when the entry is not of the kinds asked
// for or has no name that the code page can write.
bool describe(const WIN32_FIND_DATAW& found, SearchKinds kinds, DirectoryEntry& entry) {
    std::uint32_t attributes = found.dwFileAttributes;
    const bool is_directory = (attributes & kAttrDirectory) != 0;
    if (kinds == SearchKinds::kFilesOnly && is_directory) return false; // links to directories too
    if (!narrow_name(found.cFileName, entry) && !narrow_name(found.cAlternateFileName, entry)) return false;
    if ((attributes & kAttrReparsePoint) != 0) attributes &= ~kAttrDirectory;
    entry.attributes = attributes;
    entry.size = is_directory ? 0 : size_of(found);
    return true;
}

// The next entry the search finds that is of the kinds asked for; false at the end, and
// false with search.failed set when reading the directory failed.
bool next_wanted(DirectorySearch& search, DirectoryEntry& entry) {
    WIN32_FIND_DATAW found{};
    while (FindNextFileW(handle_of(search), &found) != 0) {
        if (describe(found, search.kinds, entry)) return true;
    }
    if (GetLastError() != ERROR_NO_MORE_FILES) search.failed = true;
    return false;
}

// The pattern as the wide functions take it; false when it does not convert.
bool widen(const std::string& native, std::wstring& wide) {
    const UINT page = file_code_page();
    const int size = static_cast<int>(native.size());
    const int length = MultiByteToWideChar(page, 0, native.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<std::size_t>(length), L'\0');
    return MultiByteToWideChar(page, 0, native.data(), size, wide.data(), length) == length;
}

} // namespace

bool FIND_FIRST(std::string_view pattern, SearchKinds kinds, DirectorySearch& search, DirectoryEntry& entry) {
    FIND_END(search);
    search.kinds = kinds;
    search.failed = false;
    std::string native;
    if (!NATIVE_PATH(pattern, native) || native.empty()) return false;
    std::wstring wide;
    if (!widen(native, wide)) return false;
    WIN32_FIND_DATAW found{};
    HANDLE handle = FindFirstFileW(wide.c_str(), &found);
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
