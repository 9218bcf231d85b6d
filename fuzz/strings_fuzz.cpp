// The string routines beside straightforward references. Input: a position/limit byte, an
// occurrence number, then pattern, replacement and text separated by zero bytes (a missing
// piece is empty). Every routine must give exactly what its reference gives.
#include <nuvel32/strings.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "../tests/strings/string_reference.h"

using nuvel32::ShortString;
using namespace reference;

namespace {

// Aborts in every build type, where assert would vanish under NDEBUG; the fuzzer records the abort
// as a crash and keeps the input.
void check(bool ok) {
    if (!ok) std::abort();
}

// A reference's position or count (never negative) as the routines give it.
std::size_t as_size(int value) { return static_cast<std::size_t>(value); }

// Going through a view carries the length along, so zero bytes inside text survive the conversion.
ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

// Keeps the first occurrence of each character, in order: "abca" gives "abc". The unsigned char
// cast keeps bytes above 127 from indexing seen with a negative number.
std::string unique_chars(const std::string& text) {
    std::array<bool, 256> seen{};
    std::string result;
    for (char c : text)
        if (!std::exchange(seen[static_cast<unsigned char>(c)], true)) result += c;
    return result;
}

// Copies up to count characters ending at position (1-based), in their normal order. For "abcdef",
// position 5 and count 3 give from = 3 and "cde"; count 9 is clamped to from = 1 and gives
// "abcde".
std::string ref_copyrl(const std::string& text, int position, int count) {
    if (position < 1 || count < 1 || position > static_cast<int>(text.size())) return {};
    const int from = std::max(1, position - count + 1);
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(position - from + 1));
}

std::string ref_freechar(const std::string& chars, const std::string& text) {
    std::string result;
    for (char c : text)
        if (chars.find(c) == std::string::npos) result += c;
    return result;
}

// The length limit applies to the two reduced sets before their shared characters are merged, so
// 200 and 100 distinct characters give the empty text even if the second set lies wholly within
// the first.
std::string ref_union(const std::string& a, const std::string& b) {
    const std::string ua = unique_chars(a), ub = unique_chars(b);
    return ua.size() + ub.size() > kMaxText ? std::string() : unique_chars(ua + ub);
}

// The result follows the order of the smaller reduced set, or of a when sizes are equal: "abc"
// with "ba" gives "ba".
std::string ref_intersection(const std::string& a, const std::string& b) {
    std::string ua = unique_chars(a), ub = unique_chars(b);
    if (ua.size() > ub.size()) std::swap(ua, ub);
    std::string result;
    for (char c : ua)
        if (ub.find(c) != std::string::npos) result += c;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int byte = data[0];
    const int n = data[1] % 8;
    std::array<std::string, 3> pieces;
    std::size_t piece = 0;
    for (std::size_t i = 2; i < size; ++i) {
        // Only the first two zero bytes separate pieces. Later ones become part of the text, which
        // also keeps piece within the array.
        if (data[i] == 0 && piece < 2) {
            ++piece;
        } else {
            pieces[piece] += static_cast<char>(data[i]);
        }
    }
    // Each piece as the routines see it: cut to 255 characters.
    for (auto& p : pieces) p.resize(std::min(p.size(), kMaxText));
    const std::string& pattern = pieces[0];
    const std::string& replacement = pieces[1];
    const std::string& text = pieces[2];
    const ShortString p = ss(pattern), r = ss(replacement), t = ss(text);
    const auto b = static_cast<std::size_t>(byte);
    const auto count = static_cast<std::size_t>(n);

    check(nuvel32::POSSTART(p, t, b) == as_size(first_from(pattern, text, byte, literal_at)));
    check(nuvel32::POSRL(p, t, b) == as_size(ref_posrl(pattern, text, byte)));
    check(nuvel32::POSJOLLY(p, t, b) == as_size(first_from(pattern, text, byte, jolly_at)));
    check(nuvel32::POSJOLLYRL(p, t, b) == as_size(last_within(pattern, text, byte, jolly_at)));
    check(nuvel32::CONTA(p, t, b, true) == as_size(ref_conta(pattern, text, byte, true)));
    check(nuvel32::CONTA(p, t, b, false) == as_size(ref_conta(pattern, text, byte, false)));
    check(nuvel32::SOSTITUISCILR(count, p, r, t).view() == ref_replace_lr(n, pattern, replacement, text));
    check(nuvel32::SOSTITUISCIRL(count, p, r, t).view() == ref_replace_rl(n, pattern, replacement, text));

    // Position runs from -8 to 247 and span from -40 to 240, so zero and negative arguments are
    // tried too.
    const int position = byte - 8, span = n * 40 - 40;
    check(nuvel32::COPYRL(t, position, span).view() == ref_copyrl(text, position, span));
    check(nuvel32::FREECHAR(p, t).view() == ref_freechar(pattern, text));
    check(nuvel32::SINGLE(t).view() == unique_chars(text));
    check(nuvel32::UNION(p, t).view() == ref_union(pattern, text));
    check(nuvel32::INTERSECTION(r, t).view() == ref_intersection(replacement, text));
    std::string reversed(text.rbegin(), text.rend());
    check(nuvel32::FREVERSE(t).view() == reversed);
    // The C string reads only up to its first zero byte, so the text is cut there as well; with
    // none, find gives npos and substr keeps it whole.
    check(std::string_view(nuvel32::STRINGTOPCHAR(t)) == std::string_view(text).substr(0, text.find('\0')));
    return 0;
}
