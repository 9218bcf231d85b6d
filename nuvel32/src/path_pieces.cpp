// The pieces of a path (directory, name, drive), the expansion of environment variables
// and of relative paths, and the conversion between the drive form and native paths.
#include <nuvel32/paths.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <nuvel32/strings.h>
#include <platform/env.h>
#include <platform/fs.h>

#include "ascii_case.h"
#include "path_text.h"

namespace nuvel32 {

using namespace path_text;

PathParts path_text::split_path(ShortString path) {
    PathParts parts;
    path = slashes_to_backslashes(path);
    if (std::size_t colon = find(path, ":"); colon != 0) {
        parts.directory.push_back(path[0]);
        parts.directory.push_back(':');
        path.erase_at_position(1, colon);
    }
    if (std::size_t last = path.view().rfind(kSeparator); last != std::string_view::npos) {
        parts.directory.append(path.view().substr(0, last + 1));
        path.erase_at_position(1, last + 1);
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

// ======================================================================= path pieces ====

ShortString PATHOF(TextView path) noexcept { return split_path(path).directory; }

ShortString NAMEOF(TextView path) noexcept {
    PathParts parts = split_path(path);
    return parts.name + parts.extension;
}

char CHARDRIVER(TextView path) noexcept {
    if (path.size() >= 2 && path[1] == ':' && LETTERS(path[0])) return ascii::to_upper(path[0]);
    return '\0';
}

Byte NUMDRIVER(TextView path) noexcept {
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
        ShortString value = environment_value(text.substr_at_position(open + 1, close - open - 1));
        if (value.empty()) return false;
        text = first_chars(text, open - 1) + value + rest_from(text, close + 1);
    }
    return false;
}

// The current directory of a drive in the drive form; its root when the platform answers
// for another drive.
ShortString drive_directory(char letter) {
    ShortString current(std::string_view(platform::DRIVE_DIRECTORY(letter)));
    if (current.size() < 3 || ascii::to_upper(current[0]) != letter || current[1] != ':') {
        current.clear();
        current.push_back(letter);
        current.append(":\\");
    }
    return current;
}

ShortString current_directory() { return ShortString(std::string_view(platform::CURRENT_DIRECTORY())); }

void replace_all(ShortString& text, std::string_view from, std::string_view to) {
    while (std::size_t at = find(text, from)) {
        text.erase_at_position(at, from.size());
        text.insert_at_position(at, to);
    }
}

// Removes "." and ".." components from the part of a path after its head.
ShortString clean_components(ShortString part) {
    replace_all(part, "\\.\\", "\\");
    while (std::size_t up = find(part, "\\..\\")) {
        std::size_t name_start = part.view().rfind(kSeparator, up >= 2 ? up - 2 : 0);
        name_start = (name_start == std::string_view::npos || up < 2) ? 1 : name_start + 2;
        part.erase_at_position(name_start, up + 4 - name_start);
    }
    if (part.view().ends_with("\\..")) {
        std::size_t up = part.size() - 2; // position of "\.."
        std::size_t name_start = part.view().rfind(kSeparator, up >= 2 ? up - 2 : 0);
        name_start = (name_start == std::string_view::npos || up < 2) ? 1 : name_start + 2;
        part.erase_at_position(name_start, part.size());
    }
    if (part.view() == ".") part.clear();
    if (part.view().ends_with("\\.")) part.resize(part.size() - 2);
    while (starts_with(part, ".\\")) part.erase_at_position(1, 2);
    while (starts_with(part, "..\\")) part.erase_at_position(1, 3);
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
        const char letter = ascii::to_upper(path[0]);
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

// ====================================================== drive form and native paths ====

std::string NATIVE_PATH(std::string_view path) {
    std::string native;
    if (path.size() > ShortString::kMaxLength || !platform::NATIVE_PATH(path, native) ||
        native.size() > ShortString::kMaxLength)
        return {};
    return native;
}

ShortString DRIVE_PATH(std::string_view native) {
    std::string path;
    if (!platform::DRIVE_PATH(native, path) || path.size() > ShortString::kMaxLength) return {};
    return ShortString(path);
}

} // namespace nuvel32
