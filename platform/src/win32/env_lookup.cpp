// Environment lookup over the process's environment block.
#include <platform/env.h>

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "fs_common.h"

namespace platform {

using namespace fs_common;

namespace {

constexpr std::size_t kEntryLimit = 255;

// An entry as the lookup sees it: no more than its first 255 characters.
std::string_view cut_entry(const char* entry) { return {entry, strnlen(entry, kEntryLimit)}; }

} // namespace

std::string ENVIRONMENT_VALUE(std::string_view name) {
    char* block = GetEnvironmentStringsA();
    if (block == nullptr) return {};
    std::string value;
    // Entries follow each other, each ended by a zero; an empty one ends the block.
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string_view text = cut_entry(entry);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (same_name(text.substr(0, equals), name)) {
            value = text.substr(equals + 1);
            break;
        }
    }
    FreeEnvironmentStringsA(block);
    return value;
}

std::string_view SYSTEM_TEMP_VARIABLE() { return {}; }

} // namespace platform
