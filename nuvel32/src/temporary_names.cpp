// Temporary file names: a free name in the directory that TMP, TEMP or the system's own
// variable (TMPDIR on POSIX) names, or in the current directory.
#include <nuvel32/paths.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <platform/env.h>
#include <platform/fs.h>

#include "path_text.h"

namespace nuvel32 {

using namespace path_text;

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
    ShortString extension = dot == 0 ? ShortString() : name.substr_at_position(dot + 1, kExtensionLength);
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
    if (const std::string_view system = platform::SYSTEM_TEMP_VARIABLE(); result.empty() && !system.empty())
        result = free_name_in(directory_from_variable(system), name);
    ShortString current;
    if (result.empty() && current_directory_prefix(current)) result = free_name_in({current, true}, name);
    return result;
}

} // namespace nuvel32
