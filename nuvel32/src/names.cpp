// File-name validity: the Windows and DOS name checkers, the reserved characters and the
// reserved device names. Pure: nothing here reaches the file system.
#include <nuvel32/paths.h>

#include <array>
#include <cstdint>
#include <string_view>

#include <nuvel32/strings.h>

#include "ascii_case.h"
#include "path_text.h"

namespace nuvel32 {

using namespace path_text;

namespace {

constexpr std::uint8_t kWholeText = 255;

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
        if (head.size() > 1 && head[0] == kSeparator) head.erase_at_position(1, 1);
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
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = ascii::to_upper(name[i]);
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

} // namespace nuvel32
