// Number routines of the library. Real intermediates live in long double, the x87 extended
// type, and are rounded to double exactly once, when a result is stored: the last bit of
// ELEVA, DEGTORAD and RADTODEG depends on it.
#include <nuvel32/numbers.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include <nuvel32/strings.h>

namespace nuvel32 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "nuvel32 needs long double to be the x87 extended type (64-bit mantissa): the "
              "number routines compute in it and would give other last bits without it");

namespace {

using Extended = long double;

// pi rounded to the 64-bit mantissa, as the x87 FLDPI instruction loads it.
constexpr Extended kPi = std::numbers::pi_v<Extended>;
static_assert(kPi == 0xc.90fdaa22168c235p-2L, "pi must be the extended-precision constant");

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

// ---- Correctly rounded logarithm and exponential in the extended type ----------------
// The standard library's logl and expl may be off by one unit in the last place, which can
// change the last bit of a double result. So ln and exp are evaluated here with about 120
// bits, as an unevaluated sum of two extended values, and rounded once to the extended
// type: the result is the extended value nearest to the true one, on every libm.
// The tables they reduce their arguments with are built by the same code at compile time.

// hi + lo, with |lo| at most half a unit in the last place of hi.
struct Wide {
    Extended hi;
    Extended lo;
};

// The exact sum a + b as a Wide.
constexpr Wide two_sum(Extended a, Extended b) {
    const Extended s = a + b;
    const Extended bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The exact sum a + b as a Wide, when |a| >= |b| or a is 0.
constexpr Wide fast_two_sum(Extended a, Extended b) {
    const Extended s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp split of a 64-bit mantissa into two halves of 32 bits.
constexpr Wide split(Extended a) {
    constexpr Extended kSplitter = 4294967297.0L; // 2^32 + 1
    const Extended c = kSplitter * a;
    const Extended hi = c - (c - a);
    return {hi, a - hi};
}

// The exact product a * b as a Wide (Dekker).
constexpr Wide two_product(Extended a, Extended b) {
    const Extended p = a * b;
    const Wide x = split(a);
    const Wide y = split(b);
    const Extended error = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, error};
}

constexpr Wide add(Wide a, Wide b) {
    const Wide s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

constexpr Wide multiply(Wide a, Wide b) {
    const Wide p = two_product(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b for exact extended values a and b, to about twice the extended precision.
constexpr Wide divide(Extended a, Extended b) {
    const Extended q = a / b;
    const Wide qb = two_product(q, b);
    const Extended remainder = (a - qb.hi) - qb.lo; // exact: a - q b is representable
    return fast_two_sum(q, remainder / b);
}

// The Wide rounded once to the extended type.
constexpr Extended round_to_extended(Wide w) { return w.hi + w.lo; }

// ln 2 as a Wide (about 130 bits).
constexpr Wide kLn2 = {0xb17217f7d1cf79acp-64L, -0xd871319ff0342543p-130L};

// 1/n for n from 0 (unused) to kMaxInverse.
constexpr int kMaxInverse = 57;
constexpr std::array<Wide, kMaxInverse + 1> kInverse = [] {
    std::array<Wide, kMaxInverse + 1> table{};
    for (int n = 1; n <= kMaxInverse; ++n) table[n] = divide(1, n);
    return table;
}();

// 2 atanh(s) = ln((1 + s) / (1 - s)) = 2 (s + s^3/3 + s^5/5 + ...), summed to s^(2 terms + 1).
constexpr Wide two_atanh(Wide s, int terms) {
    const Wide z = multiply(s, s);
    Wide sum = kInverse[2 * terms + 1];
    for (int j = terms - 1; j >= 0; --j) sum = add(multiply(sum, z), kInverse[2 * j + 1]);
    return multiply(multiply(s, sum), Wide{2, 0});
}

// e^r - 1 = r (1 + r/2 (1 + r/3 (1 + ...))), summed to r^terms.
constexpr Wide exp_minus_one(Wide r, int terms) {
    Wide series = {1, 0};
    for (int n = terms; n >= 2; --n) series = add(Wide{1, 0}, multiply(multiply(r, series), kInverse[n]));
    return multiply(r, series);
}

// ln c for c = j / 64, j from 45 to 91: the steps of the logarithm's argument reduction.
constexpr int kLogSteps = 64;
constexpr int kFirstLogStep = 45; // 45/64 < sqrt(1/2)
constexpr int kLastLogStep = 91;  // 91/64 > sqrt(2)
constexpr std::array<Wide, kLastLogStep + 1> kLogTable = [] {
    constexpr int kTerms = 28; // |s| < 0.18, s^56 < 2^-138
    std::array<Wide, kLastLogStep + 1> table{};
    for (int j = kFirstLogStep; j <= kLastLogStep; ++j) {
        const Extended c = static_cast<Extended>(j) / kLogSteps;
        table[j] = two_atanh(divide(c - 1, c + 1), kTerms);
    }
    return table;
}();

// 2^(j / 64) for j from 0 to 63: the steps of the exponential's argument reduction.
// e^x for 0 <= x < ln 2 is (e^(x / 2^10))^(2^10), kept in the e^x - 1 form while
// squaring, which loses no bits.
constexpr int kExpSteps = 64;
constexpr std::array<Wide, kExpSteps> kExpTable = [] {
    constexpr int kHalvings = 10;
    constexpr Extended kScale = 0x1p-10L;
    constexpr int kTerms = 12;
    std::array<Wide, kExpSteps> table{};
    for (int j = 0; j < kExpSteps; ++j) {
        const Wide x = multiply(Wide{static_cast<Extended>(j) / kExpSteps, 0}, kLn2);
        Wide u = exp_minus_one(Wide{x.hi * kScale, x.lo * kScale}, kTerms);
        for (int i = 0; i < kHalvings; ++i) u = multiply(u, add(u, Wide{2, 0})); // (1+u)^2 - 1
        table[j] = add(Wide{1, 0}, u);
    }
    return table;
}();

// ln x for a finite x > 0: x = m 2^k with m in [sqrt(1/2), sqrt(2)), c = j/64 nearest to
// m, and ln x = k ln 2 + ln c + 2 atanh((m - c) / (m + c)); |m - c| / (m + c) < 2^-7.
Extended log_rounded(Extended x) {
    constexpr int kTerms = 9; // s^18 < 2^-135
    constexpr Extended kSqrtHalf = 0.70710678118654752440L;
    int k = 0;
    Extended m = std::frexp(x, &k); // m in [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2;
        --k;
    }
    const int j = static_cast<int>(std::nearbyint(m * kLogSteps));
    const Extended c = static_cast<Extended>(j) / kLogSteps;
    const Wide s = divide(m - c, m + c); // m - c and m + c are exact
    const Wide log_m = add(kLogTable[j], two_atanh(s, kTerms));
    const Wide k_ln2 = multiply(Wide{static_cast<Extended>(k), 0}, kLn2);
    return round_to_extended(add(k_ln2, log_m));
}

// e^t for a finite t: t = (64 k + j) ln 2 / 64 + r with |r| <= ln 2 / 128, and
// e^t = 2^k 2^(j/64) e^r.
Extended exp_rounded(Extended t) {
    constexpr Extended kOverflow = 11357.25L;  // beyond this e^t overflows the extended type
    constexpr Extended kUnderflow = -11400.0L; // below this e^t is far under every double
    constexpr int kTerms = 13;                 // r^14 / 14! < 2^-130
    constexpr Wide kStep = {kLn2.hi / kExpSteps, kLn2.lo / kExpSteps};
    if (t > kOverflow) return std::numeric_limits<Extended>::infinity();
    if (t < kUnderflow) return 0;
    const Extended n = std::nearbyint(t / kStep.hi);
    const Wide n_step = multiply(Wide{n, 0}, kStep);
    const Wide r = add(Wide{t, 0}, Wide{-n_step.hi, -n_step.lo});
    const auto steps = static_cast<long>(n);
    const long k = steps >= 0 ? steps / kExpSteps : -((-steps + kExpSteps - 1) / kExpSteps);
    const Wide& table = kExpTable[static_cast<std::size_t>(steps - k * kExpSteps)];
    const Wide power = add(table, multiply(table, exp_minus_one(r, kTerms)));
    return std::ldexp(round_to_extended(power), static_cast<int>(k));
}

// e^(exponent * ln base), each of the three steps rounded to the extended type, and the
// result rounded to double once. Not-a-number and infinite arguments follow the
// arithmetic of the extended type.
double power_by_logarithms(double base, double exponent) {
    const Extended wide_base = base;
    Extended log_base;
    if (std::isfinite(wide_base) && wide_base > 0)
        log_base = log_rounded(wide_base);
    else
        log_base = std::log(wide_base);
    const Extended scaled = static_cast<Extended>(exponent) * log_base;
    const Extended power = std::isfinite(scaled) ? exp_rounded(scaled) : std::exp(scaled);
    return static_cast<double>(power);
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
ShortString TODECIMAL(ShortString text, std::uint8_t base) {
    if (!base_in_range(base)) return {};
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove(1, 1);
    }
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

ShortString FROMTO(ShortString text, std::uint8_t from, std::uint8_t to) {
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
        result = power_by_logarithms(base, exponent);
    } else if (base < 0.0) {
        if (exponent > 0.0)
            fault = 3;
        else if (exponent < 0.0)
            fault = 4;
        else if (exponent == 0.0)
            result = 1.0;
        else
            result = power_by_logarithms(base, exponent);
    } else {
        result = power_by_logarithms(base, exponent);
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
    if (negative) text.insert(1, "-");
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
        product = static_cast<double>(static_cast<Extended>(product) * factor);
    return product;
}

double DEGTORAD(double x) {
    const Extended turns = static_cast<Extended>(x) / 180.0L;
    return static_cast<double>(turns * kPi);
}

double RADTODEG(double x) {
    const Extended scaled = static_cast<Extended>(x) * 180.0L;
    return static_cast<double>(scaled / kPi);
}

} // namespace nuvel32
