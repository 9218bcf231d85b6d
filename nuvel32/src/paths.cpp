// File names, paths, directories and temporary names. The name checkers are pure; the
// directory routines reach the file system and the environment through the platform.
#include <nuvel32/paths.h>

#include <array>
#include <cstdio>
#include <string>
#include <cstring>
#include <limits>
#include <string_view>

#include <nuvel32/strings.h>
#include <platform/console.h>
#include <platform/env.h>
#include <platform/fs.h>

namespace nuvel32 {

namespace {

constexpr char kSeparator = '\\';
constexpr std::string_view kNetworkPrefix = "\\\\";
constexpr std::string_view kParent = "..";
constexpr std::string_view kTripleDot = "...";
constexpr std::string_view kEveryEntry = "*.*";
constexpr std::uint8_t kWholeText = 255;
constexpr char kEscapeKey = 27;
constexpr char kExtendedKey = 0;

bool ends_with(const ShortString& text, char c) { return !text.empty() && text[text.size() - 1] == c; }

bool starts_with(const ShortString& text, std::string_view prefix) { return text.view().starts_with(prefix); }

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// 1-based position of the first occurrence of pattern in text, 0 when there is none.
std::size_t find(const ShortString& text, std::string_view pattern, std::size_t from = 1) {
    std::size_t at = text.view().find(pattern, from - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

ShortString rest_from(const ShortString& text, std::size_t pos) {
    return text.copy(static_cast<std::int32_t>(pos), static_cast<std::int32_t>(ShortString::kMaxLength));
}

ShortString first_chars(const ShortString& text, std::size_t n) { return text.copy(1, static_cast<std::int32_t>(n)); }

ShortString slashes_to_backslashes(ShortString text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '/') text[i] = kSeparator;
    return text;
}

// The directory, name and extension parts of a path (see PATHOF and NAMEOF).
struct PathParts {
    ShortString directory;
    ShortString name;
    ShortString extension;
};

PathParts split_path(ShortString path) {
    PathParts parts;
    path = slashes_to_backslashes(path);
    if (std::size_t colon = find(path, ":"); colon != 0) {
        parts.directory.push_back(path[0]);
        parts.directory.push_back(':');
        path.remove(1, static_cast<std::int32_t>(colon));
    }
    if (std::size_t last = path.view().rfind(kSeparator); last != std::string_view::npos) {
        parts.directory.append(path.view().substr(0, last + 1));
        path.remove(1, static_cast<std::int32_t>(last + 1));
    }
    std::size_t dot = path.view().rfind('.');
    if (dot == std::string_view::npos) {
        parts.name = path;
    } else {
        parts.name = first_chars(path, dot);
        parts.extension = rest_from(path, dot + 1);
    }
    return parts;
}

// ============================================================== reserved characters ====

// The characters each reserved set tries before the optional wildcards and the bytes 0 to
// 32, in their order.
constexpr std::string_view kDosReserved = ",;=\x15+ /:|<>\"";
constexpr std::string_view kWindowsReserved = "/:|<>\"";
constexpr std::string_view kWildcards = "?*";
constexpr unsigned char kLastControlOrSpace = 32;

std::uint8_t find_reserved(const ShortString& text, std::string_view base, bool wildcards) {
    std::array<std::uint8_t, 256> first{}; // 1-based first position of each byte, 0 = absent
    for (std::size_t i = text.size(); i > 0; --i)
        first[static_cast<unsigned char>(text[i - 1])] = static_cast<std::uint8_t>(i);
    for (char c : base)
        if (std::uint8_t at = first[static_cast<unsigned char>(c)]; at != 0) return at;
    if (wildcards)
        for (char c : kWildcards)
            if (std::uint8_t at = first[static_cast<unsigned char>(c)]; at != 0) return at;
    for (unsigned c = 0; c <= kLastControlOrSpace; ++c)
        if (first[c] != 0) return first[c];
    return 0;
}

// ==================================================================== name checkers ====

enum class Rules { kWindows, kDos };

// The character rule: the second character (where a drive colon stands) is not examined;
// a network name is only checked for a colon.
std::uint8_t character_fault(const ShortString& name, Rules rules) {
    if (starts_with(name, kNetworkPrefix)) return static_cast<std::uint8_t>(find(name, ":"));
    ShortString without_second = first_chars(name, 1) + rest_from(name, 3);
    std::uint8_t p = find_reserved(without_second, rules == Rules::kDos ? kDosReserved : kWindowsReserved, false);
    return p >= 2 ? static_cast<std::uint8_t>(p + 1) : p;
}

// Wildcards may stand only in the last component.
std::uint8_t wildcard_fault(const ShortString& name) {
    std::size_t question = find(name, "?");
    std::size_t star = find(name, "*");
    std::size_t w = (question == 0 || (star != 0 && star < question)) ? star : question;
    if (w != 0 && POSRL("\\", name, kWholeText) > w) return static_cast<std::uint8_t>(w);
    return 0;
}

// The fault of one component for the given rules, or 0. at is the component's position in
// the whole name.
std::uint8_t component_fault(const ShortString& component, std::uint8_t at, Rules rules) {
    if (rules == Rules::kDos && CONTA(".", component, 1, true) > 1) {
        std::size_t first_dot = find(component, ".");
        return static_cast<std::uint8_t>(find(component, ".", first_dot + 1));
    }
    if (NAMERESERVED(component)) return at;
    if (rules == Rules::kDos) {
        PathParts parts = split_path(component);
        if (parts.name.size() + parts.extension.size() != component.size()) return at;
    }
    return 0;
}

std::uint8_t check_name(const ShortString& name, Rules rules) {
    if (name.empty()) return 1;
    if (ends_with(name, '.')) return static_cast<std::uint8_t>(name.size());
    if (std::uint8_t fault = character_fault(name, rules); fault != 0) return fault;
    if (std::uint8_t fault = wildcard_fault(name); fault != 0) return fault;

    ShortString rest = name;
    if (name.size() >= 2 && name[1] == ':') {
        if (!LETTERS(name[0])) return 1;
        rest = rest_from(name, 3);
    }
    if (std::size_t pair = find(rest_from(rest, 2), kNetworkPrefix); pair != 0) return static_cast<std::uint8_t>(pair);
    if (rules == Rules::kDos)
        if (std::size_t dots = find(rest, kTripleDot); dots != 0) return static_cast<std::uint8_t>(dots);
    if (starts_with(rest, kNetworkPrefix)) rest[0] = 'A'; // the server becomes a component

    const ShortString separator(std::string_view(&kSeparator, 1));
    while (!rest.empty()) {
        ShortString head, tail;
        TESTA_CODA(rest, separator, head, tail);
        if (head.size() > 1 && head[0] == kSeparator) head.remove(1, 1);
        if (!(rules == Rules::kDos && head.view() == kParent)) {
            auto at = static_cast<std::uint8_t>(name.size() - tail.size() + 1 - head.size());
            if (std::uint8_t fault = component_fault(head, at, rules); fault != 0) return fault;
        }
        rest = tail;
    }
    return 0;
}

} // namespace

std::size_t VALIDNAME(TextView name) noexcept { return VALIDNAMEWIN(name); }

std::size_t VALIDNAMEWIN(TextView name) noexcept { return check_name(name, Rules::kWindows); }

std::size_t VALIDNAMEDOS(TextView name) noexcept { return check_name(name, Rules::kDos); }

std::size_t CHARRESERVED(TextView text, bool wildcards) noexcept {
    return find_reserved(text, kDosReserved, wildcards);
}

bool NAMERESERVED(TextView text) noexcept {
    ShortString name = split_path(text).name;
    if (name.size() > 4) return false;
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = upper_ascii(name[i]);
    ShortString padded = name;
    while (padded.size() < 4) padded.push_back(' ');
    const std::string_view stem = padded.view().substr(0, 3);
    const char digit = padded[3];
    if (stem == "COM" && digit >= '1' && digit <= '4') return true;
    if (stem == "LPT" && digit >= '1' && digit <= '9') return true;
    const std::string_view whole = name.view();
    return whole == "AUX" || whole == "NUL" || whole == "PRN" || whole == "CON";
}

bool UNDERDOS() noexcept { return false; }

// ======================================================================= path pieces ====

ShortString PATHOF(TextView path) noexcept { return split_path(path).directory; }

ShortString NAMEOF(TextView path) noexcept {
    PathParts parts = split_path(path);
    return parts.name + parts.extension;
}

char CHARDRIVER(TextView path) noexcept {
    if (path.size() >= 2 && path[1] == ':' && LETTERS(path[0])) return upper_ascii(path[0]);
    return '\0';
}

std::uint8_t NUMDRIVER(TextView path) noexcept {
    char letter = CHARDRIVER(path);
    return letter == '\0' ? 255 : static_cast<std::uint8_t>(letter - 'A' + 1);
}

// ===================================================================== path expansion ====

namespace {

constexpr int kMaxReplacements = 4096;

// The value of a variable named between percent signs. An empty name never matches: the
// Windows environment holds entries such as "=C:=C:\work" (each drive's current directory)
// whose name, the text before their first "=", is empty, so "a%%b" would otherwise pick one.
ShortString environment_value(const ShortString& name) {
    if (name.empty()) return {};
    return ShortString(std::string_view(platform::ENVIRONMENT_VALUE(name.view())));
}

// Replaces %NAME% references until none is left. False when the text cannot be completed:
// an unset or empty variable, a lone percent sign, or replacements that never end.
bool expand_variables(ShortString& text) {
    for (int replacements = 0; replacements <= kMaxReplacements; ++replacements) {
        std::size_t open = find(text, "%");
        if (open == 0) return true;
        std::size_t close = find(text, "%", open + 1);
        if (close == 0) return false;
        ShortString value = environment_value(
            text.copy(static_cast<std::int32_t>(open + 1), static_cast<std::int32_t>(close - open - 1)));
        if (value.empty()) return false;
        text = first_chars(text, open - 1) + value + rest_from(text, close + 1);
    }
    return false;
}

// The current directory of a drive in the drive form; its root when the platform answers
// for another drive.
ShortString drive_directory(char letter) {
    ShortString current(std::string_view(platform::DRIVE_DIRECTORY(letter)));
    if (current.size() < 3 || upper_ascii(current[0]) != letter || current[1] != ':') {
        current.clear();
        current.push_back(letter);
        current.append(":\\");
    }
    return current;
}

ShortString current_directory() { return ShortString(std::string_view(platform::CURRENT_DIRECTORY())); }

void replace_all(ShortString& text, std::string_view from, std::string_view to) {
    while (std::size_t at = find(text, from)) {
        text.remove(static_cast<std::int32_t>(at), static_cast<std::int32_t>(from.size()));
        text.insert(static_cast<std::int32_t>(at), to);
    }
}

// Removes "." and ".." components from the part of a path after its head.
ShortString clean_components(ShortString part) {
    replace_all(part, "\\.\\", "\\");
    while (std::size_t up = find(part, "\\..\\")) {
        std::size_t name_start = part.view().rfind(kSeparator, up >= 2 ? up - 2 : 0);
        name_start = (name_start == std::string_view::npos || up < 2) ? 1 : name_start + 2;
        part.remove(static_cast<std::int32_t>(name_start), static_cast<std::int32_t>(up + 4 - name_start));
    }
    if (part.view().ends_with("\\..")) {
        std::size_t up = part.size() - 2; // position of "\.."
        std::size_t name_start = part.view().rfind(kSeparator, up >= 2 ? up - 2 : 0);
        name_start = (name_start == std::string_view::npos || up < 2) ? 1 : name_start + 2;
        part.remove(static_cast<std::int32_t>(name_start), static_cast<std::int32_t>(part.size()));
    }
    if (part.view() == ".") part.clear();
    if (part.view().ends_with("\\.")) part.resize(part.size() - 2);
    while (starts_with(part, ".\\")) part.remove(1, 2);
    while (starts_with(part, "..\\")) part.remove(1, 3);
    if (part.view() == "." || part.view() == kParent) part.clear();
    return part;
}

// The protected head of a network path: two backslashes, the server and, when a share
// follows, the backslash, the share and its backslash. A bare server gets a backslash.
std::size_t network_head(ShortString& path, bool& has_share) {
    has_share = false;
    if (path.size() == 2) return 2;
    std::size_t server_end = find(path, "\\", 3);
    if (server_end == 0) {
        path.push_back(kSeparator);
        return path.size();
    }
    if (server_end == path.size()) return server_end;
    has_share = true;
    std::size_t share_end = find(path, "\\", server_end + 1);
    return share_end == 0 ? path.size() : share_end;
}

// The drive of the current directory, put in front of a name that begins with one
// backslash: its letter and colon, or, for a network directory, its \\SERVER\share head,
// which Windows treats as the drive of such a directory.
ShortString current_drive() {
    ShortString current = current_directory();
    if (!starts_with(current, kNetworkPrefix)) return first_chars(current, 2);
    bool has_share = false;
    ShortString head = first_chars(current, network_head(current, has_share));
    if (ends_with(head, kSeparator)) head.resize(head.size() - 1);
    return head;
}

// Makes a path absolute in the drive form and removes its "." and ".." components.
ShortString expand_path(ShortString path) {
    const bool input_empty = path.empty();
    path = slashes_to_backslashes(path);
    const bool input_ends_in_separator = ends_with(path, kSeparator);
    std::size_t head_length = 3;
    bool network_share = false;

    if (path.size() >= 2 && path[1] == ':' && LETTERS(path[0])) {
        const char letter = upper_ascii(path[0]);
        path[0] = letter;
        if (path.size() == 2) {
            path = drive_directory(letter);
        } else if (path[2] != kSeparator) {
            ShortString current = drive_directory(letter);
            if (ends_with(current, kSeparator)) current.resize(current.size() - 1);
            path = current + ShortString("\\") + rest_from(path, 3);
        }
    } else if (starts_with(path, "\\") && !starts_with(path, kNetworkPrefix)) {
        path = current_drive() + path;
    } else if (!starts_with(path, kNetworkPrefix)) {
        ShortString current = current_directory();
        if (!ends_with(current, kSeparator)) current.push_back(kSeparator); // a root ends in one
        path = current + path;
    }
    // A network path keeps its head, whether it was given or came from the current directory.
    if (starts_with(path, kNetworkPrefix)) head_length = network_head(path, network_share);

    const ShortString head = first_chars(path, head_length);
    const ShortString part = clean_components(rest_from(path, head_length + 1));
    ShortString result = head + part;
    if (part.empty() && !ends_with(result, kSeparator)) result.push_back(kSeparator);
    const bool longer_than_head = result.size() > head.size() || (network_share && result.size() == head.size());
    if (ends_with(result, kSeparator) && !input_empty && !input_ends_in_separator && longer_than_head)
        result.resize(result.size() - 1);
    return result;
}

} // namespace

ShortString ESPANSIONE(TextView text, bool full_path) {
    ShortString expanded = text;
    if (!expand_variables(expanded)) return text;
    if (!full_path) return expanded;
    ShortString result = expand_path(expanded);
    if (starts_with(expanded, kNetworkPrefix))
        if (std::size_t at = find(result, kNetworkPrefix); at > 1) result = rest_from(result, at);
    return result;
}

ShortString EXPANDENVIRONMENT(TextView text) { return ESPANSIONE(text, false); }

ShortString FEXPAND2(TextView text) { return ESPANSIONE(text, true); }

ShortString TRUNCPATH(TextView path, std::size_t max_length) {
    const ShortString full = FEXPAND2(path);
    const std::size_t first = find(full, "\\");
    if (max_length >= full.size() || first == 0) return full;
    ShortString candidate = full;
    for (std::size_t at = find(full, "\\", first + 1); at != 0; at = find(full, "\\", at + 1)) {
        candidate = first_chars(full, first) + ShortString(kTripleDot) + rest_from(full, at);
        if (candidate.size() <= max_length) break;
    }
    return candidate;
}

// ======================================================================== directories ====

namespace {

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

bool has_wildcard(const ShortString& text) { return find(text, "*") != 0 || find(text, "?") != 0; }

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
        if (!first && starts_with(component, "\\")) component.remove(1, 1);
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

std::uint8_t SUBDIR(TextView directory, TextView list_file) {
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

// ====================================================== drive form and native paths ====

ShortString NATIVE_PATH(std::string_view path) {
    std::string native;
    if (path.size() > ShortString::kMaxLength || !platform::NATIVE_PATH(path, native)) return {};
    return ShortString(native);
}

ShortString DRIVE_PATH(std::string_view native) {
    std::string path;
    if (!platform::DRIVE_PATH(native, path) || path.size() > ShortString::kMaxLength) return {};
    return ShortString(path);
}

SubdirRecords::SubdirRecords(TextView list_file) {
    // Only a file: opening a FIFO would wait for a writer, a device such as /dev/zero would
    // read as names without end, and a directory reads as nothing at all.
    std::uint32_t attributes = 0;
    if (!platform::PATH_ATTRIBUTES(list_file.view(), attributes) ||
        (attributes & (platform::kAttrDirectory | platform::kAttrSystem)) != 0)
        return;
    std::string native;
    if (platform::NATIVE_PATH(list_file.view(), native) && !native.empty()) file_ = std::fopen(native.c_str(), "rb");
}

SubdirRecords::~SubdirRecords() {
    if (file_ != nullptr) std::fclose(file_);
}

SubdirRecords::iterator SubdirRecords::begin() noexcept {
    if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0 || !next()) return {};
    return iterator(this);
}

// A record: a length byte, then the name padded with code-0 bytes to 255.
bool SubdirRecords::next() noexcept {
    unsigned char record[platform::kRecordSize];
    if (std::fread(record, 1, sizeof record, file_) != sizeof record) return false;
    const char* name = reinterpret_cast<const char*>(record + 1);
    const void* zero = std::memchr(name, 0, ShortString::kMaxLength);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : ShortString::kMaxLength;
    name_ = ShortString(std::string_view(name, length));
    return true;
}

// ==================================================================== temporary names ====

namespace {

constexpr std::uint32_t kLastVariant = 99999999;
constexpr std::size_t kStemLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr std::size_t kEnvironmentEntryLimit = 255; // "NAME=value" is read up to here

// Numbered variant k of a proposed name: the stem before its first dot padded with 0 to
// eight characters and ending in the digits of k, then the first three characters after
// the dot.
ShortString numbered_variant(const ShortString& name, std::uint32_t k) {
    std::size_t dot = find(name, ".");
    ShortString stem = dot == 0 ? name : first_chars(name, dot - 1);
    ShortString extension = dot == 0 ? ShortString() : name.copy(static_cast<std::int32_t>(dot + 1), kExtensionLength);
    char digits[10];
    std::size_t d = 0;
    do {
        digits[sizeof digits - 1 - d++] = static_cast<char>('0' + k % 10);
        k /= 10;
    } while (k != 0);
    while (stem.size() < kStemLength) stem.push_back('0');
    stem.resize(kStemLength - d);
    stem.append(std::string_view(digits + sizeof digits - d, d));
    if (!extension.empty()) {
        stem.push_back('.');
        stem.append(extension.view());
    }
    return stem;
}

// directory + name, or false when that would be longer than a short string holds.
bool join(const ShortString& directory, const ShortString& name, ShortString& full) {
    if (directory.size() + name.size() > ShortString::kMaxLength) return false;
    full = directory + name;
    return true;
}

// A backslash after the directory unless it ends in one; false when there is no room.
bool with_separator(ShortString& directory) {
    if (ends_with(directory, kSeparator)) return true;
    if (directory.size() == ShortString::kMaxLength) return false;
    directory.push_back(kSeparator);
    return true;
}

// A directory where a temporary name is looked for, and whether it may be made when it is
// missing. A text that may have been cut names another directory than the one meant: it is
// never made, so no stray directory is left behind.
struct TempDirectory {
    ShortString path;
    bool may_create = true;
};

// The directory an environment variable names. An entry is read only up to its 255th
// character, so a value that reaches that far may have been cut there.
TempDirectory directory_from_variable(std::string_view variable) {
    const std::string value = platform::ENVIRONMENT_VALUE(variable);
    const bool may_be_cut = variable.size() + 1 + value.size() >= kEnvironmentEntryLimit;
    return {slashes_to_backslashes(ShortString(std::string_view(value))), !may_be_cut};
}

// The current directory with a backslash after it; false when that does not fit in a short
// string, since its cut form would name another directory.
bool current_directory_prefix(ShortString& directory) {
    std::string current = platform::CURRENT_DIRECTORY();
    if (current.empty() || current.back() != kSeparator) current.push_back(kSeparator);
    if (current.size() > ShortString::kMaxLength) return false;
    directory = ShortString(std::string_view(current));
    return true;
}

// A free full name for name in the directory, or the empty text. A missing directory is
// made only when it may be and when the name fits after it: a directory is never made for
// a name that cannot be returned.
ShortString free_name_in(const TempDirectory& directory, const ShortString& name) {
    ShortString prefix = directory.path;
    ShortString full;
    if (!ISDIR(directory.path)) {
        if (!directory.may_create || !with_separator(prefix) || !join(prefix, name, full)) return {};
        return NEWDIR(directory.path) == 0 ? full : ShortString();
    }
    if (!with_separator(prefix) || !join(prefix, name, full)) return {};
    if (EXIST(full) == -1) return full;
    for (std::uint32_t k = 0; k <= kLastVariant; ++k) {
        if (!join(prefix, numbered_variant(name, k), full)) return {};
        if (EXIST(full) == -1) return full;
    }
    return {};
}

} // namespace

ShortString TMPFILE(TextView name) {
    if (NAMEOF(name) != name || VALIDNAME(name) != 0 || has_wildcard(name)) return {};
    ShortString result = free_name_in(directory_from_variable("TMP"), name);
    if (result.empty()) result = free_name_in(directory_from_variable("TEMP"), name);
    ShortString current;
    if (result.empty() && current_directory_prefix(current)) result = free_name_in({current, true}, name);
    return result;
}

} // namespace nuvel32
