// Reading a number out of an option.
#include "number_reading.h"

namespace zeltro {

namespace {

constexpr std::int16_t kValid = 0;
constexpr std::int16_t kNotANumber = 1;
constexpr std::uint64_t kMaxSignedDecimal = 2147483647;
constexpr std::uint64_t kMaxUnsigned = 4294967295;

// The digit's value, or -1 when c is no digit at all.
int digit_value(char c) {
    // Letters give 10 to 15 whatever the base; READ_NUMBER then refuses digits not below its base,
    // so "1A" fails as decimal but "$1A" gives 26.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::int16_t READ_NUMBER(std::string_view text, NumberKind kind, std::int64_t& value) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        if (negative && kind == NumberKind::Unsigned) return kNotANumber;
        ++pos;
    }

    unsigned base = 10;
    if (pos < text.size() && text[pos] == '$') base = 16;
    if (pos < text.size() && text[pos] == '%') base = 2;
    if (base != 10) ++pos;

    std::uint64_t limit = kMaxUnsigned;
    // Marked bases keep the wide limit even for Signed: "$FFFFFFFF" gives 4294967295, not -1, so
    // callers must check their own range.
    if (base == 10 && kind == NumberKind::Signed) limit = negative ? kMaxSignedDecimal + 1 : kMaxSignedDecimal;

    // Without this test "", "-" or "$" would skip the loop and pass as a valid 0.
    if (pos == text.size()) return kNotANumber;
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        int digit = digit_value(text[pos]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return kNotANumber;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        // The previous magnitude is at most 4294967295, so times 16 plus 15 still fits in 64 bits.
        if (magnitude > limit) return kNotANumber; // checked per digit, so it never overflows
    }
    // Converted to signed before negating, so 2147483648 after "-" becomes -2147483648.
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return kValid;
}

} // namespace zeltro
