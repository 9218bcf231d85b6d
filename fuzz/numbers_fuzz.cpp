// Base conversion: the first byte picks the base (0 to 17, so bad bases come up too), the
// rest is the text. TODECIMAL must agree with exact integer arithmetic: it refuses every
// text with a character outside the base's digits or a magnitude beyond 2147483647 and
// accepts every other. An accepted text survives FROMTO into every base and back.
#include <nuvel32/numbers.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using nuvel32::ShortString;

namespace {

constexpr std::int64_t kMaxMagnitude = 2147483647;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of text in base, or nothing when the text must be refused.
std::optional<std::int64_t> exact_value(std::string_view text, int base) {
    if (base < 2 || base > 16) return std::nullopt;
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = digit_value(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > kMaxMagnitude) return std::nullopt;
    }
    return negative ? -value : value;
}

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto base = static_cast<std::uint8_t>(data[0] % 18);
    const std::string_view raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ShortString text(raw);

    const std::optional<std::int64_t> expected = exact_value(text.view(), base);
    const ShortString decimal = nuvel32::TODECIMAL(text, base);
    if (!expected) {
        check(decimal.empty());
        return 0;
    }
    check(decimal.view() == std::to_string(*expected));

    const auto value = static_cast<std::int32_t>(*expected);
    const ShortString canonical = nuvel32::DECIMALTO(value, base);
    for (std::uint8_t to = 2; to <= 16; ++to) {
        const ShortString there = nuvel32::FROMTO(text, base, to);
        check(there == nuvel32::DECIMALTO(value, to));
        check(nuvel32::FROMTO(there, to, base) == canonical);
    }
    check(nuvel32::FROMTO(text, base, 17).empty());
    return 0;
}
