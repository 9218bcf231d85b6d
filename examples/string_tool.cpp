// The string and number routines on the command line, with standard texts as arguments.
//
//   string_tool find PATTERN TEXT          every position of PATTERN ("?" matches any one
//                                          character) and how often it occurs
//   string_tool replace N PATTERN NEW TEXT the N-th occurrence of PATTERN replaced by NEW
//   string_tool words SEPARATORS TEXT      TEXT cut at any of SEPARATORS, one word a line
//   string_tool base FROM TO NUMBER        NUMBER in base FROM rewritten in base TO
//   string_tool thousands NUMBER           NUMBER with thousands separators
//
// Texts longer than 255 characters are refused. Exit code 0 on success, 1 for a usage
// error, 2 when the input cannot be taken (not a number, too long, no such base).
#include <nuvel32/numbers.h>
#include <nuvel32/strings.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nuvel32::ShortString;

int usage() {
    std::cerr << "usage: string_tool find PATTERN TEXT\n"
                 "       string_tool replace N PATTERN NEW TEXT\n"
                 "       string_tool words SEPARATORS TEXT\n"
                 "       string_tool base FROM TO NUMBER\n"
                 "       string_tool thousands NUMBER\n";
    return 1;
}

int refuse(std::string_view why) {
    std::cerr << "string_tool: " << why << '\n';
    return 2;
}

// A whole number in [low, high], or nothing.
template <typename Int>
std::optional<Int> number(const std::string& text, Int low, Int high) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

bool too_long(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (!nuvel32::fits(text)) return true;
    }
    return false;
}

int find(const std::string& pattern, const std::string& text) {
    std::size_t found = nuvel32::POSJOLLY(pattern, text, 1);
    if (found == 0) {
        std::cout << "not found\n";
        return 0;
    }
    int count = 0;
    while (found != 0) {
        std::cout << "at " << found << '\n';
        ++count;
        found = nuvel32::POSJOLLY(pattern, text, found + 1);
    }
    std::cout << count << (count == 1 ? " match\n" : " matches\n");
    return 0;
}

int replace(const std::string& n, const std::string& pattern, const std::string& replacement, const std::string& text) {
    const auto which = number<std::size_t>(n, 1, 255);
    if (!which) return refuse("N must be a number from 1 to 255");
    std::cout << nuvel32::SOSTITUISCILR(*which, pattern, replacement, text) << '\n';
    return 0;
}

int words(const std::string& separators, const std::string& text) {
    ShortString head, tail;
    ShortString rest = text;
    while (!rest.empty()) {
        nuvel32::TESTA_CODA(rest, separators, head, tail);
        rest = tail;
        // Every word after the first begins with the separator that ended the one before.
        const ShortString word = nuvel32::FREECHAR(separators, head);
        if (!word.empty()) std::cout << word << '\n';
    }
    return 0;
}

int base(const std::string& from, const std::string& to, const std::string& text) {
    const auto from_base = number<int>(from, 2, 16);
    const auto to_base = number<int>(to, 2, 16);
    if (!from_base || !to_base) return refuse("bases go from 2 to 16");
    const ShortString result =
        nuvel32::FROMTO(text, static_cast<std::uint8_t>(*from_base), static_cast<std::uint8_t>(*to_base));
    if (result.empty()) return refuse("not a number of that base, or larger than 2147483647");
    std::cout << result << '\n';
    return 0;
}

int thousands(const std::string& text) {
    const auto value = number<std::int64_t>(text, INT64_MIN, INT64_MAX);
    if (!value) return refuse("not a whole number");
    std::cout << nuvel32::DIM_PUNTO(*value) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (too_long(args)) return refuse("a text is longer than 255 characters");
    const std::string& command = args[0];
    if (command == "find" && args.size() == 3) return find(args[1], args[2]);
    if (command == "replace" && args.size() == 5) return replace(args[1], args[2], args[3], args[4]);
    if (command == "words" && args.size() == 3) return words(args[1], args[2]);
    if (command == "base" && args.size() == 4) return base(args[1], args[2], args[3]);
    if (command == "thousands" && args.size() == 2) return thousands(args[1]);
    return usage();
}
