// String routines of the library. Every routine reads its input texts in place and builds
// its results in fixed short-string buffers; none allocates.
#include <nuvel32/strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "ascii_case.h"
#include <platform/attributes.h>

namespace nuvel32 {

// ===================================================================== head and tail ====

namespace {

// Membership table of a separator set, indexed by byte value.
using ByteSet = std::array<bool, 256>;

ByteSet make_byte_set(TextView chars) {
    ByteSet set{};
    for (char c : chars) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// 1-based position of the first character of text at or after 1-based from that is in the
// set, or 0 when there is none.
std::size_t find_first_of(TextView text, const ByteSet& set, std::size_t from) {
    for (std::size_t pos = from; pos <= text.size(); ++pos)
        if (set[static_cast<unsigned char>(text[pos - 1])]) return pos;
    return 0;
}

} // namespace

// An index below 1 shortens the count by the 1 - index positions it lies before the text.
// That shortfall is worked out in unsigned arithmetic, where 1 - index cannot overflow.
ShortString FDELETE(TextView text, std::ptrdiff_t index, std::ptrdiff_t count) noexcept {
    const std::string_view all = text.view();
    if (count <= 0 || index > static_cast<std::ptrdiff_t>(all.size())) return all;
    auto n = static_cast<std::size_t>(count);
    std::size_t from = 0;
    if (index >= 1) {
        from = static_cast<std::size_t>(index) - 1;
    } else {
        const std::size_t before = 1 + (std::size_t{0} - static_cast<std::size_t>(index));
        if (before >= n) return all;
        n -= before;
    }
    ShortString result(all.substr(0, from));
    if (n < all.size() - from) result.append(all.substr(from + n));
    return result;
}

ShortString SINGLE(TextView text) noexcept {
    ByteSet seen{};
    ShortString result;
    for (char c : text) {
        auto& mark = seen[static_cast<unsigned char>(c)];
        if (!mark) result.push_back(c);
        mark = true;
    }
    return result;
}

namespace {

// 1-based position of the separator that begins the tail, or 0 when the text is all head.
// A leading separator stays with its head, so the search for the cut then starts at 2.
std::size_t cut_position(TextView text, TextView separators) {
    if (text.size() < 2 || separators.empty()) return 0;
    const ByteSet set = make_byte_set(separators);
    const std::size_t first = find_first_of(text, set, 1);
    return first == 1 ? find_first_of(text, set, 2) : first;
}

} // namespace

// The separator at the cut begins the tail. A separator in the last (255th) position cuts
// like one anywhere else. The text may be the head or the tail variable itself, so both
// parts are taken before either output is written.
void TESTA_CODA(TextView text, TextView separators, ShortString& head, ShortString& tail) noexcept {
    const std::size_t cut = cut_position(text, separators);
    const std::string_view all = text.view();
    const ShortString new_head(cut == 0 ? all : all.substr(0, cut - 1));
    const ShortString new_tail(cut == 0 ? std::string_view() : all.substr(cut - 1));
    head = new_head;
    tail = new_tail;
}

// ========================================================================= searching ====

namespace {

constexpr char kWildcard = '?';
constexpr std::size_t kNone = std::string_view::npos;

// 0-based offset of a 1-based start position, 0 counting as 1.
std::size_t offset_of(std::size_t start) { return start == 0 ? 0 : start - 1; }

// The text from 0-based offset on, empty when the offset lies past its end.
std::string_view text_from(TextView text, std::size_t offset) {
    return offset >= text.size() ? std::string_view() : std::string_view(text.data() + offset, text.size() - offset);
}

// The first limit characters of the text.
std::string_view up_to_limit(TextView text, std::size_t limit) { return text.view().substr(0, limit); }

// The 1-based position of a 0-based find in a part that begins at offset, 0 for none.
std::size_t position_of(std::size_t found, std::size_t offset) { return found == kNone ? 0 : found + offset + 1; }

// True when a non-empty pattern whose first byte is known to match stands at at. The
// second byte is compared in place first: on texts of this size a memcmp call costs more
// than the whole search around it, and the second byte turns most candidates away.
bool rest_matches(const char* at, std::string_view pattern) {
    const std::size_t m = pattern.size();
    if (m == 1) return true;
    if (at[1] != pattern[1]) return false;
    return m == 2 || std::memcmp(at + 2, pattern.data() + 2, m - 2) == 0;
}

// The search of literal_find from a place where the pattern's first byte stands.
ZELTRO_NOINLINE std::size_t literal_find_from(std::string_view pattern, std::string_view text, const char* at) {
    const char* const begin = text.data();
    const char* const last = begin + (text.size() - pattern.size());
    for (;;) {
        if (rest_matches(at, pattern)) return static_cast<std::size_t>(at - begin);
        if (at == last) return kNone;
        ++at;
        at = static_cast<const char*>(std::memchr(at, pattern[0], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) return kNone;
    }
}

// 0-based start of the first occurrence of a non-empty pattern in text that starts at or
// after first_start, or kNone. memchr passes over the places where the first byte differs.
// The first memchr call is inlined into each caller and the rest kept out of line: a search
// that finds nothing is little more than that call, so the cost of another would show.
ZELTRO_ALWAYS_INLINE inline std::size_t literal_find(std::string_view pattern, std::string_view text,
                                                     std::size_t first_start = 0) {
    const std::size_t m = pattern.size();
    if (m > text.size() || first_start > text.size() - m) return kNone;
    // A pattern found where the search starts costs no call: its first place is tried here.
    const char* const first = text.data() + first_start;
    if (*first == pattern[0] && rest_matches(first, pattern)) return first_start;
    const std::size_t places = text.size() - m - first_start + 1;
    const auto* at = static_cast<const char*>(std::memchr(first, pattern[0], places));
    return at == nullptr ? kNone : literal_find_from(pattern, text, at);
}

// 0-based start of the last occurrence of a non-empty pattern in text that starts at or
// before last_start, or kNone. A plain loop: std::string_view::rfind calls memcmp at every
// place, which costs several times more on texts of this size.
std::size_t literal_rfind(std::string_view pattern, std::string_view text, std::size_t last_start = kNone) {
    const std::size_t m = pattern.size();
    if (m > text.size()) return kNone;
    const char first = pattern[0];
    const char* begin = text.data();
    for (const char* at = begin + std::min(last_start, text.size() - m) + 1; at-- != begin;)
        if (*at == first && rest_matches(at, pattern)) return static_cast<std::size_t>(at - begin);
    return kNone;
}

// True when the pattern matches text at 0-based at, each "?" of the pattern matching any
// byte. The caller keeps at + pattern.size() within the text.
bool jolly_matches_at(std::string_view pattern, std::string_view text, std::size_t at) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p != kWildcard && p != text[at + i]) return false;
    }
    return true;
}

// 0-based index of the first literal character of a wildcard pattern, kNone when every
// character is a wildcard. Usually the first character, so this ends at once.
std::size_t anchor_of(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != kWildcard) return i;
    return kNone;
}

// The search of jolly_find from 0-based at, where the anchor byte of the pattern stands.
ZELTRO_NOINLINE std::size_t jolly_find_from(std::string_view pattern, std::string_view text, std::size_t anchor,
                                            std::size_t at) {
    const std::size_t last = text.size() - pattern.size();
    for (;;) {
        if (jolly_matches_at(pattern, text, at)) return at;
        if (at == last) return kNone;
        ++at;
        const auto* hit =
            static_cast<const char*>(std::memchr(text.data() + at + anchor, pattern[anchor], last - at + 1));
        if (hit == nullptr) return kNone;
        at = static_cast<std::size_t>(hit - text.data()) - anchor;
    }
}

// 0-based start of the first wildcard match in text, or kNone. The first literal character
// of the pattern is the anchor that memchr looks for, so most places are passed over fast
// (as std::string_view::find passes them over for a pattern without wildcards). As in
// literal_find, only the first memchr call is made here.
ZELTRO_ALWAYS_INLINE inline std::size_t jolly_find(std::string_view pattern, std::string_view text) {
    const std::size_t m = pattern.size();
    if (m == 0 || m > text.size()) return kNone;
    const std::size_t anchor = anchor_of(pattern);
    if (anchor == kNone) return 0;
    const std::size_t places = text.size() - m + 1;
    const auto* hit = static_cast<const char*>(std::memchr(text.data() + anchor, pattern[anchor], places));
    return hit == nullptr
               ? kNone
               : jolly_find_from(pattern, text, anchor, static_cast<std::size_t>(hit - text.data()) - anchor);
}

// 0-based start of the last wildcard match in text, or kNone.
std::size_t jolly_rfind(std::string_view pattern, std::string_view text) {
    const std::size_t m = pattern.size();
    if (m == 0 || m > text.size()) return kNone;
    const std::size_t anchor = anchor_of(pattern);
    if (anchor == kNone) return text.size() - m;
    const char want = pattern[anchor];
    for (std::size_t at = text.size() - m + 1; at-- > 0;)
        if (text[at + anchor] == want && jolly_matches_at(pattern, text, at)) return at;
    return kNone;
}

// Number of occurrences of a non-empty pattern in text, the first of them at 0-based first.
// Kept out of line, so that a count that finds nothing costs no more than a search.
ZELTRO_NOINLINE std::size_t count_from(std::string_view pattern, std::string_view text, std::size_t first) {
    std::size_t count = 0;
    for (std::size_t at = first; at != kNone; at = literal_find(pattern, text, at + 1)) ++count;
    return count;
}

} // namespace

std::size_t POSRL(TextView pattern, TextView text, std::size_t limit) noexcept {
    const std::string_view part = up_to_limit(text, limit);
    if (pattern.empty()) return part.size() >= ShortString::kMaxLength ? 0 : part.size() + 1;
    return position_of(literal_rfind(pattern.view(), part), 0);
}

std::size_t POSSTART(TextView pattern, TextView text, std::size_t start) noexcept {
    if (pattern.empty()) return 0;
    const std::size_t offset = offset_of(start);
    return position_of(literal_find(pattern.view(), text_from(text, offset)), offset);
}

std::size_t POSJOLLY(TextView pattern, TextView text, std::size_t start) noexcept {
    const std::size_t offset = offset_of(start);
    return position_of(jolly_find(pattern.view(), text_from(text, offset)), offset);
}

std::size_t POSJOLLYRL(TextView pattern, TextView text, std::size_t limit) noexcept {
    return position_of(jolly_rfind(pattern.view(), up_to_limit(text, limit)), 0);
}

std::size_t CONTA(TextView pattern, TextView text, std::size_t n, bool from_start) noexcept {
    const std::string_view part = from_start ? text_from(text, offset_of(n)) : up_to_limit(text, n);
    const std::string_view want = pattern.view();
    if (want.empty() || want.size() > part.size()) return 0;
    if (want.size() == 1) return static_cast<std::size_t>(std::count(part.begin(), part.end(), want[0]));
    const std::size_t first = literal_find(want, part);
    return first == kNone ? 0 : count_from(want, part, first);
}

// ========================================================== replacing and cutting ====

namespace {

// The text with the m characters at 0-based at replaced, cut to 255 characters.
ShortString replaced(std::string_view all, std::size_t at, std::size_t m, std::string_view replacement) {
    ShortString result(all.substr(0, at));
    result.append(replacement);
    result.append(all.substr(at + m));
    return result;
}

} // namespace

ShortString SOSTITUISCILR(std::size_t n, TextView pattern, TextView replacement, TextView text) noexcept {
    const std::string_view all = text.view();
    const std::string_view want = pattern.view();
    if (n == 0 || want.empty()) return text;
    std::size_t at = literal_find(want, all);
    for (std::size_t found = 1; found < n && at != kNone; ++found) at = literal_find(want, all, at + 1);
    return at == kNone ? ShortString(all) : replaced(all, at, want.size(), replacement);
}

ShortString SOSTITUISCIRL(std::size_t n, TextView pattern, TextView replacement, TextView text) noexcept {
    const std::string_view all = text.view();
    const std::string_view want = pattern.view();
    if (n == 0) return text;
    if (want.empty()) return all.size() >= ShortString::kMaxLength ? ShortString(all) : ShortString(all) + replacement;
    std::size_t at = literal_rfind(want, all);
    for (std::size_t found = 1; found < n && at != kNone; ++found)
        at = at == 0 ? kNone : literal_rfind(want, all, at - 1);
    return at == kNone ? ShortString(all) : replaced(all, at, want.size(), replacement);
}

ShortString COPYRL(TextView text, std::ptrdiff_t position, std::ptrdiff_t count) noexcept {
    const std::ptrdiff_t end = position;
    if (count < 1 || end < 1 || end > static_cast<std::ptrdiff_t>(text.size())) return {};
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(1, end - count + 1);
    return text.view().substr(static_cast<std::size_t>(begin - 1), static_cast<std::size_t>(end - begin + 1));
}

ShortString FREECHAR(TextView chars, TextView text) noexcept {
    const ByteSet drop = make_byte_set(chars);
    ShortString result;
    for (char c : text)
        if (!drop[static_cast<unsigned char>(c)]) result.push_back(c);
    return result;
}

void REVERSE(ShortString& text) noexcept {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n / 2; ++i) EXCHANGE(text[i], text[n - 1 - i]);
}

ShortString FREVERSE(TextView text) noexcept {
    ShortString result(text);
    REVERSE(result);
    return result;
}

namespace {

// The first value goes into a temporary, the first variable takes the second's value and
// the second takes the temporary's.
template <typename T>
void swap_through_temporary(T& a, T& b) noexcept {
    const T kept = a;
    a = b;
    b = kept;
}

} // namespace

void EXCHANGE(std::int16_t& a, std::int16_t& b) noexcept { swap_through_temporary(a, b); }
void EXCHANGE(std::int32_t& a, std::int32_t& b) noexcept { swap_through_temporary(a, b); }
void EXCHANGE(std::uint8_t& a, std::uint8_t& b) noexcept { swap_through_temporary(a, b); }
void EXCHANGE(std::size_t& a, std::size_t& b) noexcept { swap_through_temporary(a, b); }
void EXCHANGE(char& a, char& b) noexcept { swap_through_temporary(a, b); }
void EXCHANGE(ShortString& a, ShortString& b) noexcept { swap_through_temporary(a, b); }

// ==================================================== character classes and sets ====

ShortString UNION(TextView a, TextView b) noexcept {
    const ShortString first = SINGLE(a);
    const ShortString second = SINGLE(b);
    if (first.size() + second.size() > ShortString::kMaxLength) return {};
    return SINGLE(first + second);
}

ShortString INTERSECTION(TextView a, TextView b) noexcept {
    ShortString smaller = SINGLE(a);
    ShortString larger = SINGLE(b);
    if (smaller.size() > larger.size()) EXCHANGE(smaller, larger);
    const ByteSet in_larger = make_byte_set(larger);
    ShortString result;
    for (char c : smaller.view())
        if (in_larger[static_cast<unsigned char>(c)]) result.push_back(c);
    return result;
}

bool LETTERS(char c) noexcept { return ascii::is_letter(c); }

bool DIGITS(char c) noexcept { return c >= '0' && c <= '9'; }

char LOWCASE(char c) noexcept { return ascii::to_lower(c); }

Byte BOOL(bool value) noexcept { return value ? 1 : 0; }

char* STRINGTOPCHAR(TextView text) noexcept {
    thread_local char buffer[ShortString::kMaxLength + 1];
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return buffer;
}

} // namespace nuvel32
