// Environment lookup over the process's own environment list.
#include <platform/env.h>

#include <cstddef>

#include "fs_common.h"

extern "C" {
extern char** environ;
}

namespace platform {

using namespace fs_common;

namespace {

constexpr std::size_t kEntryLimit = 255;

bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// An entry as the lookup sees it: no more than its first 255 characters.
std::string_view cut_entry(const char* entry) {
    std::size_t n = 0;
    while (n < kEntryLimit && entry[n] != '\0') ++n;
    return {entry, n};
}

} // namespace

std::string ENVIRONMENT_VALUE(std::string_view name) {
    if (environ == nullptr) return {};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text = cut_entry(*entry);
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (same_name(text.substr(0, equals), name)) return std::string(text.substr(equals + 1));
    }
    return {};
}

std::string_view SYSTEM_TEMP_VARIABLE() { return "TMPDIR"; }

} // namespace platform
