// Number routines of the library. Real intermediates live in the x87 extended type and are
// rounded to double exactly once, when a result is stored: the last bit of ELEVA, DEGTORAD
// and RADTODEG depends on it. Where long double is the x87 type the hardware computes them;
// elsewhere (or with NUVEL32_SOFT_EXTENDED defined) SoftExtended gives the same bits.
#include <nuvel32/numbers.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <nuvel32/strings.h>

#include "extended_math.h"

#if defined(NUVEL32_SOFT_EXTENDED) || LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384
#  include "soft_extended_math.h"
#  define NUVEL32_USES_SOFT_EXTENDED 1
#endif

namespace nuvel32 {

namespace {

#if defined(NUVEL32_USES_SOFT_EXTENDED)
using Extended = detail::SoftExtended;
#else
using Extended = long double;
// Checked against the standard library's constant where it is one of long double: libc++ 14
// gives the double one there (its constants lack the long double suffix).
constexpr bool kStandardPiIsDouble = std::numbers::pi_v<Extended> == static_cast<Extended>(std::numbers::pi_v<double>);
static_assert(kStandardPiIsDouble || detail::kPi<Extended> == std::numbers::pi_v<Extended>,
              "pi must be the x87 constant");
#endif

constexpr std::uint8_t kMinBase = 2;
constexpr std::uint8_t kMaxBase = 16;
constexpr double kMaxMagnitude = 2147483647.0;
constexpr char kDigits[] = "0123456789ABCDEF";

bool base_in_range(std::uint8_t base) { return base >= kMinBase && base <= kMaxBase; }

// Value of one digit character, either letter case, or -1 when it is no digit at all.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// magnitude written in base (2 to 16), most significant digit first, with "-" in front
// when negative.
ShortString write_in_base(std::uint64_t magnitude, unsigned base, bool negative) {
    char digits[64];
    std::size_t count = 0;
    do {
        digits[count++] = kDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    ShortString text;
    if (negative) text.push_back('-');
    while (count > 0) text.push_back(digits[--count]);
    return text;
}

} // namespace

// ==================================================================== base conversion ====

// Digits are weighed from the last one up, each weight taken from ELEVA and truncated to
// a whole number: every weight that can reach a returnable total is exact in double.
ShortString TODECIMAL(TextView input, std::uint8_t base) {
    if (!base_in_range(base)) return {};
    std::string_view text = input.view();
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    double total = 0.0;
    std::size_t position = 0;
    for (std::size_t i = text.size(); i > 0; --i, ++position) {
        const int digit = digit_value(text[i - 1]);
        if (digit < 0 || digit >= base) return {};
        double weight = 0.0;
        std::uint8_t fault = 0;
        ELEVA(base, static_cast<double>(position), weight, fault);
        total += digit * std::trunc(weight);
        if (total > kMaxMagnitude) return {};
    }
    return write_in_base(static_cast<std::uint64_t>(total), 10, negative && total != 0.0);
}

// The magnitude is taken in 64 bits, so -2147483648 is written like every other value.
ShortString DECIMALTO(std::int32_t value, std::uint8_t base) {
    if (!base_in_range(base)) return {};
    const bool negative = value < 0;
    const std::int64_t wide = value;
    const auto magnitude = static_cast<std::uint64_t>(negative ? -wide : wide);
    return write_in_base(magnitude, base, negative);
}

ShortString FROMTO(TextView text, std::uint8_t from, std::uint8_t to) {
    const ShortString decimal = TODECIMAL(text, from);
    if (decimal.empty()) return {};
    std::int32_t value = 0;
    const auto view = decimal.view();
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size()) return {};
    return DECIMALTO(value, to);
}

// The sign cases are tested in this order; a negative base with exponent 0 is 1.0, and a
// not-a-number base or exponent with no rule of its own goes through the computation.
void ELEVA(double base, double exponent, double& result, std::uint8_t& fault) {
    if (base == 0.0) {
        fault = 1;
    } else if (base > 0.0) {
        if (exponent < 0.0) fault = 2;
        result = detail::power_by_logarithms<Extended>(base, exponent);
    } else if (base < 0.0) {
        if (exponent > 0.0) fault = 3;
        else if (exponent < 0.0) fault = 4;
        else if (exponent == 0.0) result = 1.0;
        else result = detail::power_by_logarithms<Extended>(base, exponent);
    } else {
        result = detail::power_by_logarithms<Extended>(base, exponent);
    }
}

// ==================================================================== numeric helpers ====

// The digits are gathered from the last one, with a dot after each full group of three
// that more digits follow, then turned round. The magnitude is taken unsigned, so the most
// negative value is written like every other.
ShortString DIM_PUNTO(std::int64_t n) {
    constexpr int kGroup = 3;
    const bool negative = n < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    ShortString backwards;
    int taken = 0;
    do {
        backwards.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        if (++taken % kGroup == 0 && magnitude != 0) backwards.push_back('.');
    } while (magnitude != 0);
    ShortString text = FREVERSE(backwards);
    if (negative) text.insert_at_position(1, "-");
    return text;
}

bool ISINT(double x) {
    constexpr double kBound = 32767.0;
    if (!(std::fabs(x) < kBound)) return false;
    return x == std::trunc(x);
}

double SIGN(double x) {
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return 0.0;
}

// Each partial product is rounded to double, as a running double total would be.
double FACT(std::int16_t n) {
    constexpr std::int16_t kMaxArgument = 33;
    if (n < 0 || n > kMaxArgument) return -1.0;
    double product = 1.0;
    for (std::int16_t factor = 2; factor <= n; ++factor)
        product = detail::multiply_to_double<Extended>(product, factor);
    return product;
}

double DEGTORAD(double x) { return detail::degrees_to_radians<Extended>(x); }

double RADTODEG(double x) { return detail::radians_to_degrees<Extended>(x); }

} // namespace nuvel32
