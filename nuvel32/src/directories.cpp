// Directories: whether a file or a directory exists, creating a path of directories, and
// the list of every directory below one (SUBDIR), written and read back through the
// platform's record file.
#include <nuvel32/paths.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include <nuvel32/strings.h>
#include <platform/keys.h>
#include <platform/fs.h>

#include "path_text.h"

namespace nuvel32 {

using namespace path_text;

// ======================================================================== directories ====

namespace {

constexpr std::string_view kEveryEntry = "*.*";
constexpr char kEscapeKey = 27;
constexpr char kExtendedKey = 0;

// A path with a search pattern appended, kept whole even past 255 characters so that the
// search is never made on a cut pattern.
struct Pattern {
    char chars[2 * ShortString::kMaxLength + 1];
    std::size_t length = 0;
    Pattern(std::string_view directory, std::string_view name) {
        std::memcpy(chars, directory.data(), directory.size());
        std::memcpy(chars + directory.size(), name.data(), name.size());
        length = directory.size() + name.size();
    }
    std::string_view view() const { return {chars, length}; }
};

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

// Ends a search when it goes out of scope, on every way out.
struct SearchGuard {
    platform::DirectorySearch search;
    ~SearchGuard() { platform::FIND_END(search); }
};

} // namespace

std::int32_t EXIST(TextView name) {
    if (ends_with(name, '.')) return -1;
    if (find(name, "*") != 0 || find(name, "?") != 0) return -1;
    SearchGuard guard;
    platform::DirectoryEntry entry;
    if (!platform::FIND_FIRST(name.view(), platform::SearchKinds::kFilesOnly, guard.search, entry)) return -1;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(entry.size < kLargest ? entry.size : kLargest);
}

bool ISDIR(TextView path) {
    if (find(rest_from(path, 2), kNetworkPrefix) != 0 || path.view() == kNetworkPrefix) return false;
    std::uint32_t attributes = 0;
    if (!platform::PATH_ATTRIBUTES(path.view(), attributes)) return false;
    return (attributes & platform::kAttrDirectory) != 0;
}

bool DIREMPTY(TextView directory) {
    const bool has_end = ends_with(directory, ':') || ends_with(directory, kSeparator);
    const Pattern pattern(directory.view(), has_end ? "*.*" : "\\*.*");
    SearchGuard guard;
    platform::DirectoryEntry entry;
    bool found = platform::FIND_FIRST(pattern.view(), platform::SearchKinds::kEverything, guard.search, entry);
    for (; found; found = platform::FIND_NEXT(guard.search, entry))
        if (!is_dot_entry(entry.view())) return false;
    return true;
}

namespace {

// Holds the current directory of the caller and puts it back on every way out.
class DirectoryReturn {
public:
    DirectoryReturn() { held_ = platform::REMEMBER_DIRECTORY(saved_); }
    ~DirectoryReturn() {
        platform::RETURN_TO_DIRECTORY(saved_);
        platform::FORGET_DIRECTORY(saved_);
    }
    DirectoryReturn(const DirectoryReturn&) = delete;
    DirectoryReturn& operator=(const DirectoryReturn&) = delete;
    bool held() const { return held_; }

private:
    platform::SavedDirectory saved_;
    bool held_ = false;
};

} // namespace

// A slash separates as a backslash does (Windows takes both), so the path is checked and
// walked in the backslash form.
std::int16_t NEWDIR(TextView text) {
    ShortString path = slashes_to_backslashes(text); // walked down component by component
    if (std::size_t fault = VALIDNAME(path); fault != 0) return static_cast<std::int16_t>(fault);
    if (starts_with(path, kNetworkPrefix)) return -1;
    DirectoryReturn back;
    if (!back.held()) return -1;

    if (path.size() > 1 && path[1] == ':') {
        if (!platform::CHANGE_DIRECTORY(first_chars(path, 2).view())) return -1;
        path = rest_from(path, 3);
    }
    const ShortString separator("\\");
    bool created = false;
    bool first = true;
    do {
        ShortString component, tail;
        TESTA_CODA(path, separator, component, tail);
        if (!first && starts_with(component, "\\")) component.erase_at_position(1, 1);
        first = false;
        path = tail;
        if (platform::CHANGE_DIRECTORY(component.view())) continue;
        if (component.view() == kParent) return -2;
        if (!has_wildcard(component) && platform::MAKE_DIRECTORY(component.view())) created = true;
        if (!platform::CHANGE_DIRECTORY(component.view())) return -3;
    } while (!path.empty());
    return created ? 0 : -4;
}

namespace {

enum SubdirResult : std::uint8_t { kDone = 0, kListFileFault = 1, kStopped = 2 };

// Closes the list file on every way out.
struct ListFile {
    platform::RecordHandle handle;
    ~ListFile() { platform::RECORD_CLOSE(handle); }
};

// A directory path with a backslash after it, unless it is empty or ends in a colon or a
// backslash already; false when the result would not fit in a short string.
bool as_directory_prefix(ShortString& path) {
    if (path.empty() || ends_with(path, ':') || ends_with(path, kSeparator)) return true;
    if (path.size() == ShortString::kMaxLength) return false;
    path.push_back(kSeparator);
    return true;
}

// Appends to the list file a record for every subdirectory of prefix. Subdirectories whose
// path would be longer than 255 characters are left out. False when an operation on the
// list file fails or prefix cannot be read to its end.
bool record_subdirectories(const ShortString& prefix, platform::RecordHandle& list) {
    const Pattern pattern(prefix.view(), kEveryEntry);
    SearchGuard guard;
    platform::DirectoryEntry entry;
    std::uint32_t end = 0;
    bool found = platform::FIND_FIRST(pattern.view(), platform::SearchKinds::kEverything, guard.search, entry);
    for (; found; found = platform::FIND_NEXT(guard.search, entry)) {
        if ((entry.attributes & platform::kAttrDirectory) == 0 || is_dot_entry(entry.view())) continue;
        if (prefix.size() + entry.name_length > ShortString::kMaxLength) continue;
        unsigned char record[platform::kRecordSize] = {};
        record[0] = static_cast<unsigned char>(ShortString::kMaxLength);
        std::memcpy(record + 1, prefix.data(), prefix.size());
        std::memcpy(record + 1 + prefix.size(), entry.name, entry.name_length);
        if (!platform::RECORD_COUNT(list, end) || !platform::RECORD_SEEK(list, end) ||
            !platform::RECORD_WRITE(list, record))
            return false;
    }
    return !guard.search.failed; // a directory that could not be read to its end
}

// Reads a waiting key; true when it is Escape. Without a terminal no key is ever waiting.
bool escape_pressed() {
    if (!platform::KEY_WAITING()) return false;
    char key = platform::NEXT_KEY();
    if (key == kEscapeKey) return true;
    if (key == kExtendedKey) platform::NEXT_KEY();
    return false;
}

} // namespace

Byte SUBDIR(TextView directory, TextView list_file) {
    ListFile list;
    if (!platform::RECORD_CREATE(list_file.view(), list.handle)) return kListFileFault;
    ShortString start = slashes_to_backslashes(directory); // the records use one separator
    if (as_directory_prefix(start) && !record_subdirectories(start, list.handle)) return kListFileFault;

    const ShortString zero(std::string_view("\0", 1));
    for (std::uint32_t index = 0;; ++index) {
        if (escape_pressed()) return kStopped;
        bool at_end = false;
        if (!platform::RECORD_SEEK(list.handle, index) || !platform::RECORD_AT_END(list.handle, at_end))
            return kListFileFault;
        if (at_end) return platform::RECORD_CLOSE(list.handle) ? kDone : kListFileFault;
        unsigned char record[platform::kRecordSize];
        if (!platform::RECORD_READ(list.handle, record)) return kListFileFault;
        ShortString path = FREECHAR(
            zero, ShortString(std::string_view(reinterpret_cast<const char*>(record + 1), ShortString::kMaxLength)));
        if (as_directory_prefix(path) && !record_subdirectories(path, list.handle)) return kListFileFault;
    }
}

SubdirRecords::SubdirRecords(TextView list_file) {
    // Only a file: opening a FIFO would wait for a writer, a device such as /dev/zero would
    // read as names without end, and a directory reads as nothing at all.
    std::uint32_t attributes = 0;
    if (!platform::PATH_ATTRIBUTES(list_file.view(), attributes) ||
        (attributes & (platform::kAttrDirectory | platform::kAttrSystem)) != 0)
        return;
    platform::RecordHandle handle;
    if (platform::RECORD_OPEN(list_file.view(), handle)) file_ = handle.file;
}

SubdirRecords::~SubdirRecords() {
    platform::RecordHandle handle{static_cast<platform::RecordFile*>(file_)};
    platform::RECORD_CLOSE(handle);
}

SubdirRecords::SubdirRecords(SubdirRecords&& other) noexcept : file_(other.file_), name_(other.name_) {
    other.file_ = nullptr;
}

SubdirRecords& SubdirRecords::operator=(SubdirRecords&& other) noexcept {
    if (this != &other) {
        platform::RecordHandle handle{static_cast<platform::RecordFile*>(file_)};
        platform::RECORD_CLOSE(handle);
        file_ = other.file_;
        name_ = other.name_;
        other.file_ = nullptr;
    }
    return *this;
}

SubdirRecords::iterator SubdirRecords::begin() noexcept {
    platform::RecordHandle handle{static_cast<platform::RecordFile*>(file_)};
    if (file_ == nullptr || !platform::RECORD_SEEK(handle, 0) || !next()) return {};
    return iterator(this);
}

// A record as SUBDIR writes it: a length byte, then the name padded with code-0 bytes.
bool SubdirRecords::next() noexcept {
    platform::RecordHandle handle{static_cast<platform::RecordFile*>(file_)};
    unsigned char record[platform::kRecordSize];
    if (!platform::RECORD_READ(handle, record)) return false;
    const char* name = reinterpret_cast<const char*>(record + 1);
    const void* zero = std::memchr(name, 0, ShortString::kMaxLength);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : ShortString::kMaxLength;
    name_ = ShortString(std::string_view(name, length));
    return true;
}

} // namespace nuvel32
