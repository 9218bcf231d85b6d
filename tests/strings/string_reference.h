// Straightforward references for the search, count and replace routines: every candidate
// position is tried in turn. Shared by the property test and the fuzz target.
#ifndef STRINGS_REFERENCE_H
#define STRINGS_REFERENCE_H

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

// Finds the starts of a pattern in a slice of the text, then reads the answer off that list: its
// front for a forward search, its back for a backward one, its size for a count, its n-th entry
// from either end for a replace. Offsets in the list are 0-based, while the search results count
// from 1 and keep 0 for no match. A function pointer selects literal or wildcard comparison.
// Replaced text is cut to kMaxText bytes.
constexpr std::size_t kMaxText = 255;

inline bool literal_at(const std::string& pattern, const std::string& text, std::size_t at) {
    return text.compare(at, pattern.size(), pattern) == 0;
}

// A '?' in the pattern matches any one byte, so "a?c" matches "abc"; a '?' in the text is an
// ordinary byte. Nothing here checks bounds: the pattern must fit in text from at, which the loop
// in matches guarantees.
inline bool jolly_at(const std::string& pattern, const std::string& text, std::size_t at) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != text[at + i]) return false;
    return true;
}

using MatchAt = bool (*)(const std::string&, const std::string&, std::size_t);

// 0-based starts of every (overlapping) match lying wholly inside text, ascending.
inline std::vector<std::size_t> matches(const std::string& pattern, const std::string& text, MatchAt match_at) {
    std::vector<std::size_t> starts;
    // An empty pattern has no matches here, so ref_posrl and ref_replace_rl handle it before they
    // search.
    if (pattern.empty() || pattern.size() > text.size()) return starts;
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
        if (match_at(pattern, text, at)) starts.push_back(at);
    return starts;
}

// Starts 0 and 1 both mean the first byte; start 3 gives offset 2.
inline std::size_t start_offset(int start) { return start == 0 ? 0 : static_cast<std::size_t>(start) - 1; }

inline std::string from_start(const std::string& text, int start) {
    const std::size_t offset = start_offset(start);
    // substr throws when the offset is past the end, so a late start yields an empty slice
    // instead.
    return offset >= text.size() ? std::string() : text.substr(offset);
}

inline std::string up_to_limit(const std::string& text, int limit) {
    return text.substr(0, static_cast<std::size_t>(limit));
}

inline int first_from(const std::string& pattern, const std::string& text, int start, MatchAt match_at) {
    const auto starts = matches(pattern, from_start(text, start), match_at);
    // The match is relative to the slice, so the skipped bytes are added back: "b" in "abcb" from
    // 3 is found at 1 in "cb", giving 1 + 2 + 1 = 4.
    return starts.empty() ? 0 : static_cast<int>(starts.front() + start_offset(start) + 1);
}

inline int last_within(const std::string& pattern, const std::string& text, int limit, MatchAt match_at) {
    const auto starts = matches(pattern, up_to_limit(text, limit), match_at);
    return starts.empty() ? 0 : static_cast<int>(starts.back() + 1);
}

inline int ref_posrl(const std::string& pattern, const std::string& text, int limit) {
    if (!pattern.empty()) return last_within(pattern, text, limit, literal_at);
    // An empty pattern matches just after the limited text: "abc" with limit 2 gives 3. After 255
    // bytes that would be 256, beyond kMaxText, so the result is 0.
    const std::size_t next = up_to_limit(text, limit).size() + 1;
    return next > kMaxText ? 0 : static_cast<int>(next);
}

inline int ref_conta(const std::string& pattern, const std::string& text, int byte, bool from) {
    return static_cast<int>(
        matches(pattern, from ? from_start(text, byte) : up_to_limit(text, byte), literal_at).size());
}

inline std::string replace_at(const std::string& text, std::size_t at, std::size_t m, const std::string& replacement) {
    const std::string result = text.substr(0, at) + replacement + text.substr(at + m);
    return result.substr(0, kMaxText);
}

inline std::string ref_replace_lr(int n, const std::string& pattern, const std::string& replacement,
                                  const std::string& text) {
    const auto starts = matches(pattern, text, literal_at);
    if (n == 0 || static_cast<std::size_t>(n) > starts.size()) return text;
    return replace_at(text, starts[static_cast<std::size_t>(n) - 1], pattern.size(), replacement);
}

inline std::string ref_replace_rl(int n, const std::string& pattern, const std::string& replacement,
                                  const std::string& text) {
    if (n == 0) return text;
    // With an empty pattern any nonzero n appends the replacement, whereas ref_replace_lr leaves
    // the text unchanged.
    if (pattern.empty()) return text.size() >= kMaxText ? text : replace_at(text, text.size(), 0, replacement);
    const auto starts = matches(pattern, text, literal_at);
    if (static_cast<std::size_t>(n) > starts.size()) return text;
    // Counts from the end: with starts 0, 3, 6 and n = 2, index 1 picks the match at 3.
    return replace_at(text, starts[starts.size() - static_cast<std::size_t>(n)], pattern.size(), replacement);
}

} // namespace reference

#endif
