// The natural logarithm and the exponential of the software extended type, rounded once to
// the 64-bit mantissa: the extended value nearest to the true result, the same one the x87
// unit's double-extended evaluation in extended_math.h gives.
//
// They work in 128-bit fixed point on the integers of the mantissa instead of emulating
// the double-extended series one rounded operation at a time: the argument is reduced
// with a table (exact integer products and sums), the rest is one short series evaluated
// with 64x64->128 multiplies, and the sum is rounded once. About 115 bits are correct,
// far more than the one rounding to 64 bits needs. The tables are built at compile time.
#ifndef NUVEL32_SRC_SOFT_EXTENDED_MATH_H
#define NUVEL32_SRC_SOFT_EXTENDED_MATH_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include <platform/attributes.h>

#include "extended_math.h"
#include "soft_extended.h"

namespace nuvel32::detail {

namespace soft_math {

constexpr int kBias = 16383;
constexpr std::uint16_t kExponentMask = 0x7fff;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr UInt128 kOne = UInt128{1} << 127;

constexpr UInt128 wide(std::uint64_t high, std::uint64_t low) { return (UInt128{high} << 64) | low; }
constexpr std::uint64_t high_half(UInt128 x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t low_half(UInt128 x) { return static_cast<std::uint64_t>(x); }

// ln 2 times 2^128, and the next 64 bits of it.
constexpr UInt128 kLn2 = wide(0xb17217f7d1cf79abULL, 0xc9e3b39803f2f6afULL);
constexpr std::uint64_t kLn2Below = 0x40f343267298b62dULL;

constexpr int leading_zeros(UInt128 x) {
    return high_half(x) != 0 ? std::countl_zero(high_half(x)) : 64 + std::countl_zero(low_half(x));
}

// The top 128 bits of the 256-bit product a * b, the low partial product left out (a
// fraction times a fraction: less than 3 units of 2^-128 too small).
constexpr UInt128 multiply_high(UInt128 a, UInt128 b) {
    const UInt128 cross1 = UInt128{high_half(a)} * low_half(b);
    const UInt128 cross2 = UInt128{low_half(a)} * high_half(b);
    const UInt128 middle = UInt128{low_half(cross1)} + low_half(cross2);
    return UInt128{high_half(a)} * high_half(b) + high_half(cross1) + high_half(cross2) + high_half(middle);
}

// The same, exact and rounded to nearest: for building the tables, where the rounding
// errors of many steps add up.
constexpr UInt128 multiply_high_rounded(UInt128 a, UInt128 b) {
    const UInt128 low = UInt128{low_half(a)} * low_half(b);
    const UInt128 cross1 = UInt128{high_half(a)} * low_half(b);
    const UInt128 cross2 = UInt128{low_half(a)} * high_half(b);
    const UInt128 middle = UInt128{high_half(low)} + low_half(cross1) + low_half(cross2);
    const UInt128 product =
        UInt128{high_half(a)} * high_half(b) + high_half(cross1) + high_half(cross2) + high_half(middle);
    return product + ((low_half(middle) >> 63) & 1);
}

// (numerator * 2^128) / denominator, rounded to nearest, for numerator < denominator < 2^64:
// two steps of long division in 64-bit digits, then the rounding bit from the remainder.
constexpr UInt128 divide_fraction(std::uint64_t numerator, std::uint64_t denominator) {
    const UInt128 high_dividend = UInt128{numerator} << 64;
    const UInt128 high = high_dividend / denominator; // below 2^64
    const UInt128 low_dividend = (high_dividend - high * denominator) << 64;
    const UInt128 low = low_dividend / denominator;
    const auto rest = static_cast<std::uint64_t>(low_dividend - low * denominator);
    return ((high << 64) | low) + (rest >= denominator - rest ? 1 : 0);
}

// ---- The short series -------------------------------------------------------------------

// Coefficients c[0], c[1], ... of a series (fractions times 2^128); from narrow_from on,
// the terms lie below 2^-60 of the sum, and 64 bits of them are enough.
template <std::size_t N>
struct Series {
    std::array<UInt128, N> c;
    std::size_t narrow_from;
};

// Q = a (c0 -/+ a (c1 -/+ a (c2 -/+ ...))) for a fraction a < 2^-7 (times 2^128), by
// Horner's rule: minus throughout when alternating, plus otherwise. Every partial sum
// stays positive, so the whole evaluation is unsigned.
template <std::size_t N>
constexpr UInt128 series_tail(const Series<N>& s, UInt128 a, bool alternating) {
    const std::uint64_t a_high = high_half(a);
    std::uint64_t narrow = high_half(s.c[N - 1]);
    for (std::size_t i = N - 1; i-- > s.narrow_from;) {
        const auto product = high_half(UInt128{a_high} * narrow);
        narrow = alternating ? high_half(s.c[i]) - product : high_half(s.c[i]) + product;
    }
    UInt128 h = UInt128{narrow} << 64;
    for (std::size_t i = s.narrow_from; i-- > 0;)
        h = alternating ? s.c[i] - multiply_high(a, h) : s.c[i] + multiply_high(a, h);
    return multiply_high(a, h);
}

// 1/n for n from 2 to 16: ln(1 + z) = z (1 - z (1/2 - z (1/3 - ...))), enough for |z| < 2^-7.8.
constexpr Series<15> kLogSeries = [] {
    Series<15> s{{}, 7};
    for (std::size_t i = 0; i != s.c.size(); ++i) s.c[i] = divide_fraction(1, i + 2);
    return s;
}();

// 1/n! for n from 2 to 12: e^r - 1 = r (1 + r (1/2! + r (1/3! + ...))), enough for |r| < 2^-7.4.
constexpr Series<11> kExpSeries = [] {
    Series<11> s{{}, 7};
    UInt128 factorial = 1;
    for (std::size_t i = 0; i != s.c.size(); ++i) {
        factorial *= i + 2;
        s.c[i] = divide_fraction(1, static_cast<std::uint64_t>(factorial));
    }
    return s;
}();

// ---- The tables -------------------------------------------------------------------------

constexpr int kLogSteps = 128;      // the logarithm's table: m near 1 + j/128
constexpr int kReciprocalBits = 16; // 1/(1 + j/128) to 16 bits, so m r is an exact product
constexpr int kExpSteps = 64;       // the exponential's table: 2^(j/64)

struct LogEntry {
    std::uint64_t reciprocal; // r = reciprocal / 2^16, near 1 / (1 + j/128)
    UInt128 minus_log;        // -ln r times 2^128
};

// -ln r = ln(y) with y = 1/r = 2 atanh(s), s = (y - 1) / (y + 1) = (2^16 - R) / (2^16 + R).
constexpr UInt128 log_of_inverse(std::uint64_t reciprocal) {
    constexpr UInt128 kUnit = UInt128{1} << kReciprocalBits;
    const UInt128 s =
        divide_fraction(static_cast<std::uint64_t>(kUnit - reciprocal), static_cast<std::uint64_t>(kUnit + reciprocal));
    const UInt128 s_squared = multiply_high_rounded(s, s);
    UInt128 power = s;
    UInt128 sum = s;
    for (unsigned n = 3; power != 0; n += 2) {
        power = multiply_high_rounded(power, s_squared);
        sum += (power + n / 2) / n;
    }
    return sum << 1;
}

// The entries from first on, count of them.
template <int first, int count>
constexpr std::array<LogEntry, count> log_entries() {
    std::array<LogEntry, count> entries{};
    for (int j = first; j < first + count; ++j) {
        const std::uint64_t step = kLogSteps + j; // (1 + j/128) times 128
        const std::uint64_t unit = std::uint64_t{1} << (kReciprocalBits + 7);
        const std::uint64_t reciprocal = (unit + step / 2) / step;
        entries[j - first] = {reciprocal, j == 0 ? 0 : log_of_inverse(reciprocal)};
    }
    return entries;
}

// Built in two halves: each constant is one evaluation, and on the 128-bit integer class
// (compilers without unsigned __int128) the whole table in one would take more steps than
// clang and MSVC allow one evaluation by default.
constexpr int kLogHalf = kLogSteps / 2;
constexpr auto kLogTableLow = log_entries<0, kLogHalf>();
constexpr auto kLogTableHigh = log_entries<kLogHalf, kLogSteps - kLogHalf>();
constexpr std::array<LogEntry, kLogSteps> kLogTable = [] {
    std::array<LogEntry, kLogSteps> table{};
    for (int j = 0; j < kLogSteps; ++j) table[j] = j < kLogHalf ? kLogTableLow[j] : kLogTableHigh[j - kLogHalf];
    return table;
}();

// 2^(j/64) - 1 times 2^128: e^x - 1 for x = j ln2 / 64 by its series.
constexpr std::array<UInt128, kExpSteps> kExpTable = [] {
    std::array<UInt128, kExpSteps> table{};
    for (int j = 1; j < kExpSteps; ++j) {
        const auto steps = static_cast<unsigned>(j); // x = j ln2 / 64, truncated
        const UInt128 x = (kLn2 >> 6) * steps + (((kLn2 & (kExpSteps - 1)) * steps) >> 6);
        UInt128 term = x;
        UInt128 sum = x;
        for (unsigned n = 2; term != 0; ++n) {
            term = (multiply_high_rounded(term, x) + n / 2) / n;
            sum += term;
        }
        table[j] = sum;
    }
    return table;
}();

// ---- Rounding of the results --------------------------------------------------------------

// magnitude (top bit somewhere above bit 65) times 2^exponent, the true value lying
// strictly between magnitude and magnitude + 1: rounded once.
constexpr SoftExtended inexact(bool negative, UInt128 magnitude, int exponent) {
    return SoftExtended::from_wide(negative, magnitude, exponent, true);
}

// ln x for a finite x > 0. x = m 2^k with m in [1 - 2^-8, 2 - 2^-8); r from the table
// with m r = 1 + z, |z| < 2^-7.8, exact; ln x = k ln 2 - ln r + ln(1 + z).
constexpr SoftExtended log_of(SoftExtended x) {
    std::uint64_t mantissa = x.mantissa();
    int k = (x.sign_exponent() & kExponentMask) - kBias;
    if ((x.sign_exponent() & kExponentMask) == 0) { // subnormal: normalise
        const int shift = std::countl_zero(mantissa);
        mantissa <<= shift;
        k = 1 - kBias - shift;
    }
    // m = mantissa / 2^63; the step nearest to it, 1 + j/128 for j from 0 to 128.
    auto j = static_cast<int>(((mantissa >> 55) + 1) >> 1) - kLogSteps;
    std::uint64_t reciprocal = kLogTable[0].reciprocal;
    UInt128 minus_log_r = 0;
    if (j == kLogSteps) { // m just below 2: m/2 is just below 1
        ++k;
        j = 0;
        reciprocal >>= 1;
    } else {
        reciprocal = kLogTable[static_cast<std::size_t>(j)].reciprocal;
        minus_log_r = kLogTable[static_cast<std::size_t>(j)].minus_log;
    }
    // z = m r - 1 times 2^79, exact; a = |z| times 2^128.
    constexpr UInt128 kUnit = UInt128{1} << (63 + kReciprocalBits);
    const UInt128 product = UInt128{mantissa} * reciprocal;
    const bool z_negative = product < kUnit;
    const UInt128 a = (z_negative ? kUnit - product : product - kUnit) << (128 - 63 - kReciprocalBits);
    if (a == 0 && j == 0 && k == 0) return SoftExtended(); // ln 1 = +0

    // ln(1 + z) = z (1 - z/2 + z^2/3 - ...): |ln(1 + z)| = a (1 -/+ q).
    const UInt128 q = series_tail(kLogSeries, a, !z_negative);
    if (k == 0 && j == 0) {
        // Nothing else to add: keep every bit of a small result.
        const int shift = leading_zeros(a) - 1; // a's top bit to bit 126
        const UInt128 scaled = a << shift;
        const UInt128 correction = multiply_high(scaled, q);
        return inexact(z_negative, z_negative ? scaled + correction : scaled - correction, -128 - shift);
    }
    // The sum in fixed point with as many fraction bits as |k| leaves room for (2 + the
    // bits of |k| above them); its magnitude is at least 2^-9.
    const std::uint64_t k_magnitude = k < 0 ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
    const int drop = 2 + std::bit_width(k_magnitude);
    const UInt128 k_ln2_high = UInt128{k_magnitude} * high_half(kLn2);
    const UInt128 k_ln2_low = UInt128{k_magnitude} * low_half(kLn2);
    const UInt128 k_ln2 = (k_ln2_high << (64 - drop)) + (k_ln2_low >> drop);
    const UInt128 log_1_plus_z = (z_negative ? a + multiply_high(a, q) : a - multiply_high(a, q)) >> drop;
    UInt128 sum = minus_log_r >> drop;
    sum = z_negative ? sum - log_1_plus_z : sum + log_1_plus_z;
    sum = k < 0 ? sum - k_ln2 : sum + k_ln2;
    const bool negative = (sum >> 127) != 0; // as a signed number
    return inexact(negative, negative ? 0 - sum : sum, drop - 128);
}

// e^t for a finite t. t = (64 k + j) ln2 / 64 + r with |r| <= ln2 / 128 (a little more
// where the step is picked from a shortened t), and e^t = 2^k 2^(j/64) e^r.
constexpr SoftExtended exp_of(SoftExtended t) {
    const int biased = t.sign_exponent() & kExponentMask;
    const bool negative = (t.sign_exponent() & kSignBit) != 0;
    const std::uint64_t mantissa = t.mantissa();
    constexpr int kTiny = kBias - 66;  // |t| < 2^-66: e^t rounds to 1
    constexpr int kSmall = kBias - 8;  // |t| < 2^-8: no table step
    constexpr int kLarge = kBias + 14; // |t| >= 2^14: far beyond the range either way
    if (biased < kTiny) return SoftExtended(1);
    if (biased >= kLarge) return negative ? SoftExtended() : SoftExtended::infinity();

    std::int64_t steps = 0; // 64 k + j
    UInt128 a = 0;          // |r| times 2^128
    bool r_negative = negative;
    if (biased < kSmall) {
        const int shift = biased - kBias - 63 + 128; // of t's last bit in a, at least -1
        a = shift >= 0 ? UInt128{mantissa} << shift : UInt128{mantissa >> 1};
    } else {
        // The step count nearest to t 64/ln2, from t's top bits: t 2^49 (below 2^63) times
        // 64/ln2 2^56.
        constexpr std::uint64_t kStepsPerUnit = 0x5c551d94ae0bf85dULL; // 64/ln2 times 2^56
        const int exponent = biased - kBias - 63;                      // of t's last bit
        const std::uint64_t t49 = exponent + 49 >= 0 ? mantissa << (exponent + 49) : mantissa >> -(exponent + 49);
        const UInt128 scaled = UInt128{t49} * kStepsPerUnit;
        const auto magnitude = static_cast<std::int64_t>((scaled + (UInt128{1} << 104)) >> 105);
        steps = negative ? -magnitude : magnitude;
        // r times 2^134, exact modulo 2^128 (|r| < 2^-7): t 2^134 - steps ln2 2^128.
        const UInt128 t_fixed = UInt128{mantissa} << (exponent + 134);
        const auto step_magnitude = static_cast<std::uint64_t>(magnitude);
        const UInt128 steps_ln2 = kLn2 * step_magnitude + high_half(UInt128{kLn2Below} * step_magnitude);
        const UInt128 r = negative ? steps_ln2 - t_fixed : t_fixed - steps_ln2;
        r_negative = (r >> 127) != 0;
        a = (r_negative ? 0 - r : r) >> 6;
    }
    const std::int64_t k = steps >> 6;          // floor(steps / 64)
    constexpr std::int64_t kOverflow = 16384;   // e^t >= 2^16384.99
    constexpr std::int64_t kUnderflow = -16450; // e^t < 2^-16449.5, below half the smallest subnormal
    if (k > kOverflow) return SoftExtended::infinity();
    if (k < kUnderflow) return SoftExtended();

    // 2^(j/64) (1 + E) with E = e^r - 1, |E| = a (1 -/+ q): 1 + F + E + F E with two
    // integer bits.
    const UInt128 f = kExpTable[static_cast<std::size_t>(steps & (kExpSteps - 1))];
    const UInt128 q = series_tail(kExpSeries, a, r_negative);
    const UInt128 e = r_negative ? a - multiply_high(a, q) : a + multiply_high(a, q);
    const UInt128 e_part = (e + multiply_high(f, e)) >> 2;
    const UInt128 power = (kOne >> 1) + (f >> 2) + (r_negative ? 0 - e_part : e_part);
    constexpr std::int64_t kLowestNormal = 1 - kBias;
    if (k > kLowestNormal) return inexact(false, power, static_cast<int>(k) - 126);
    // Below the normal range round as the x87 evaluation does: to 64 bits first, then to
    // the subnormal's place.
    return ldexp(inexact(false, power, -126), static_cast<int>(k));
}

// ---- The angle conversions ------------------------------------------------------------
// x / 180 * pi and x * 180 / pi as the stepwise evaluation in extended_math.h gives them:
// the quotient and the product each rounded to 64 bits, to nearest even, then the result
// rounded to double, worked on the integers of the mantissas without forming an extended
// value between the steps. The extended type's exponent range holds every intermediate
// value of a double argument, so only the last rounding can leave the normal range.
// Nearly every argument takes a short way (further below) that rounds the top 64 bits of
// the 128-bit product or quotient straight to the double; the exact way, which rounds at
// every step, decides the rest.

// An integer mantissa times 2^exponent; the mantissa's top bit is bit 63 unless said
// otherwise.
struct Scaled {
    std::uint64_t mantissa;
    int exponent;
};

// pi's mantissa (odd) and exponent, and floor(2^191 / the mantissa), the reciprocal that
// divisions by pi multiply by.
constexpr Scaled kPiScaled = {kPi<SoftExtended>.mantissa(),
                              (kPi<SoftExtended>.sign_exponent() & kExponentMask) - kBias - 63};
constexpr UInt128 kPiReciprocal = kPiDivisor<SoftExtended>.reciprocal;
static_assert((kPiScaled.mantissa & 1) != 0);

// 180 = 45 * 2^2. For a double's 53-bit mantissa m, m / 45 splits into whole units and a
// rest below 45, whose share of the quotient comes from a table.
constexpr std::uint64_t kHalfTurnOdd = 45;
constexpr int kHalfTurnTwos = 2;
static_assert(kHalfTurnDivisor<SoftExtended>.value == SoftExtended(kHalfTurnOdd << kHalfTurnTwos));

// m 2^shift / 45 has 64 bits for a 53-bit m with shift 17 when m / 45 is below 2^47,
// else with shift 16.
constexpr int kTurnShift = 17;
constexpr int kWholeTopBit = 47;

// rest 2^shift / 45 rounded to nearest, for every rest below 45, by the top bit of m / 45;
// never a tie, as 45 is odd.
using RestShares = std::array<std::array<std::uint32_t, kHalfTurnOdd>, 2>;
constexpr RestShares kRestShares = [] {
    RestShares shares{};
    for (std::size_t top = 0; top < 2; ++top)
        for (std::uint64_t rest = 0; rest < kHalfTurnOdd; ++rest)
            shares[top][rest] =
                static_cast<std::uint32_t>(((rest << (kTurnShift + 1 - top)) + kHalfTurnOdd) / (2 * kHalfTurnOdd));
    return shares;
}();

// m 2^exponent / 180 rounded to 64 bits, for m with its top bit at bit 52. Only the rest's
// share needs rounding: the whole units times 2^shift are an integer.
constexpr Scaled divide_by_half_turn(std::uint64_t m, int exponent) {
    const std::uint64_t whole = m / kHalfTurnOdd;
    const std::uint64_t rest = m - whole * kHalfTurnOdd;
    const std::uint64_t top = whole >> kWholeTopBit; // 0 or 1
    const int shift = kTurnShift - static_cast<int>(top);
    return {(whole << shift) + kRestShares[top][rest], exponent - kHalfTurnTwos - shift};
}

constexpr std::uint64_t kHalf = 1ULL << 63;

// 1440 = 180 * 2^3. 1440 m for a double's 53-bit mantissa m lies in [2^62.49, 2^63.49):
// exact in 64 bits, and a dividend divide_by_pi takes.
constexpr int kHalfTurnScale = 3;
constexpr std::uint64_t kHalfTurnScaled = kHalfTurnOdd << (kHalfTurnTwos + kHalfTurnScale);

// s 2^exponent / pi rounded to 64 bits, for s in [2^62, pi's mantissa). s times the
// reciprocal is s 2^127 / pi's mantissa, in [2^125, 2^127) and at most 2 units short; moved
// up by 1 or 2 bits it gives the quotient and a fraction at most 8 units of 2^-64 short.
// That fraction decides the rounding unless it lies within those units of one half; there
// the exact remainder of the quotient (the floor, then) decides. As pi's mantissa is odd,
// no quotient sits exactly on a power of two, so the estimate never falls to the binade
// below the quotient's, and no fraction is exactly one half.
constexpr Scaled divide_by_pi(std::uint64_t s, int exponent) {
    constexpr std::uint64_t kUncertain = 16;
    const UInt128 low_product = UInt128{s} * low_half(kPiReciprocal);
    UInt128 approximation = UInt128{s} * high_half(kPiReciprocal) + high_half(low_product);
    int extra_bits = 1;
    if ((approximation >> 126) != 0) {
        approximation <<= 1;
    } else {
        approximation <<= 2;
        extra_bits = 2;
    }
    std::uint64_t quotient = high_half(approximation);
    const std::uint64_t below = low_half(approximation);
    if (below - (kHalf - kUncertain) > kUncertain) {
        quotient += below >> 63;
    } else {
        // s 2^(63 + extra bits) has 64 zero bits at the bottom, and the remainder is below
        // pi's mantissa: its low 64 bits are all of it.
        const std::uint64_t remainder = 0 - quotient * kPiScaled.mantissa;
        quotient += remainder > kPiScaled.mantissa - remainder ? 1 : 0;
    }
    return {quotient, exponent - kPiScaled.exponent - 63 - extra_bits};
}

// t * pi rounded to 64 bits, for t with its top bit set. The rounding never carries out of
// the 64 bits: that would take t pi in [2^127 - 2^62, 2^127), and no t gives that.
constexpr Scaled multiply_by_pi(Scaled t) {
    UInt128 product = UInt128{t.mantissa} * kPiScaled.mantissa; // in [2^126, 2^128)
    int exponent = t.exponent + kPiScaled.exponent + 64;
    if ((product >> 127) == 0) {
        product <<= 1;
        --exponent;
    }
    std::uint64_t mantissa = high_half(product);
    // Up when the rest is above one half, or exactly one half below an odd mantissa.
    mantissa += low_half(product) > kHalf - (mantissa & 1) ? 1 : 0;
    return {mantissa, exponent};
}

constexpr bool pi_products_never_carry() {
    constexpr UInt128 kPi = kPiScaled.mantissa;
    constexpr UInt128 kTop = UInt128{1} << 127;
    const UInt128 lowest_t = (kTop - (UInt128{1} << 62) + kPi - 1) / kPi; // the first t with t pi at or above
    return lowest_t * kPi >= kTop;
}
static_assert(pi_products_never_carry());

constexpr int kDoubleFraction = 52;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleInfinite = 0x7ff;
constexpr int kDropped = 63 - kDoubleFraction; // bits of a 64-bit mantissa below a double's
constexpr std::uint64_t kDoubleFractionMask = (1ULL << kDoubleFraction) - 1;
constexpr std::uint64_t kDoubleQuiet = 1ULL << (kDoubleFraction - 1);

// The mantissa without its lowest dropped_bits bits (1 to 64), rounded to nearest even.
constexpr std::uint64_t round_dropping(std::uint64_t mantissa, int dropped_bits) {
    const std::uint64_t half = 1ULL << (dropped_bits - 1);
    const std::uint64_t kept = (mantissa >> (dropped_bits - 1)) >> 1;
    const std::uint64_t dropped = mantissa & (half + (half - 1));
    return kept + (dropped > half - (kept & 1) ? 1 : 0);
}

// The double of sign and r rounded to nearest even: to 53 bits in the normal range, to the
// subnormals' last place below it, infinity above it. A carry out of the kept bits moves
// into the exponent field, and on to infinity, by itself.
constexpr double round_to_double(std::uint64_t sign, Scaled r) {
    const int biased = r.exponent + 63 + kDoubleBias;
    if (static_cast<unsigned>(biased - 1) < static_cast<unsigned>(kDoubleInfinite - 1))
        return std::bit_cast<double>(sign + (static_cast<std::uint64_t>(biased - 1) << kDoubleFraction) +
                                     round_dropping(r.mantissa, kDropped));
    if (biased >= kDoubleInfinite)
        return std::bit_cast<double>(sign | (std::uint64_t{kDoubleInfinite} << kDoubleFraction));
    const int dropped_bits = kDropped + 1 - biased;
    if (dropped_bits > 64) return std::bit_cast<double>(sign); // below half the smallest subnormal
    return std::bit_cast<double>(sign + round_dropping(r.mantissa, dropped_bits));
}

// Both conversions keep a zero or an infinity as it is and give a not-a-number back made
// quiet, as the arithmetic of the extended type does.
ZELTRO_NOINLINE inline double angle_of_special(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>((bits & kDoubleFractionMask) != 0 ? bits | kDoubleQuiet : bits);
}

constexpr std::uint64_t kSignMask = 1ULL << 63;

// A normal double's magnitude (its bits and biased exponent) as a 53-bit integer (top bit
// at bit 52) times a power of two.
constexpr Scaled normal_magnitude(std::uint64_t bits, int biased) {
    return {(bits & kDoubleFractionMask) | (1ULL << kDoubleFraction), biased - kDoubleBias - kDoubleFraction};
}

// A subnormal double's non-zero fraction as a 53-bit integer (top bit at bit 52) times a
// power of two.
constexpr Scaled subnormal_magnitude(std::uint64_t fraction) {
    const int shift = std::countl_zero(fraction) - kDropped;
    return {fraction << shift, 1 - kDoubleBias - kDoubleFraction - shift};
}

// A finite non-zero double: its sign bit and its magnitude as a 53-bit integer (top bit
// at bit 52, a subnormal's moved up) times a power of two. False for zero, infinity and
// not-a-number.
constexpr bool split_double(double x, std::uint64_t& sign, Scaled& magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>(bits >> kDoubleFraction) & kDoubleInfinite;
    const std::uint64_t fraction = bits & kDoubleFractionMask;
    sign = bits & kSignMask;
    if (static_cast<unsigned>(biased - 1) < static_cast<unsigned>(kDoubleInfinite - 1)) {
        magnitude = normal_magnitude(bits, biased);
        return true;
    }
    if (biased != 0 || fraction == 0) return false;
    magnitude = subnormal_magnitude(fraction);
    return true;
}

// ---- The short way ----------------------------------------------------------------------
// The conversions first take the top 64 bits of their 128-bit product or quotient, with bit
// 63 set: the 64-bit rounding lies from 0 to 3 units of their last bit above them (a bit
// lost to normalising, a product's rounding, a reciprocal's shortfall). Rounding those bits
// once more to the double's place gives what rounding the 64-bit value gives, unless the
// bits it drops lie from 3 units below one half up to one half: only there can those units
// move them to one half or over it. There the exact way above decides.
constexpr std::uint64_t kShortfallUnits = 3;

// Whether the lowest `dropped` bits (1 to 63) lie from 3 units below one half up to one half.
constexpr bool near_half(std::uint64_t top_bits, int dropped) {
    const std::uint64_t half = 1ULL << (dropped - 1);
    const std::uint64_t rest = top_bits & (half + (half - 1));
    return rest - (half - kShortfallUnits) <= kShortfallUnits;
}

// top_bits without their lowest `dropped` bits (1 to 63), rounded to nearest, for bits
// that near_half lets through: up from one half on, no tie being left.
constexpr std::uint64_t round_beside_half(std::uint64_t top_bits, int dropped) {
    return ((top_bits >> (dropped - 1)) + 1) >> 1;
}

// The top bits of t * pi (t's top bit set), normalised.
constexpr Scaled times_pi_top(Scaled t) {
    const std::uint64_t high = high_half(UInt128{t.mantissa} * kPiScaled.mantissa); // at or above 2^62
    const auto top = static_cast<int>(high >> 63);
    return {high << (1 - top), t.exponent + kPiScaled.exponent + 63 + top};
}

// The top bits of s 2^exponent / pi, normalised, for s in [2^62, pi's mantissa): s times
// the reciprocal, shifted down by 64, is at most 2 short of s 2^127 / pi's mantissa and in
// the same binade of [2^125, 2^127) (no quotient comes near a power of two, see
// divide_by_pi).
constexpr Scaled divided_by_pi_top(std::uint64_t s, int exponent) {
    const UInt128 low_product = UInt128{s} * low_half(kPiReciprocal);
    const UInt128 approximation = UInt128{s} * high_half(kPiReciprocal) + high_half(low_product);
    const auto high = static_cast<std::uint64_t>(approximation >> 63); // at or above 2^62
    const auto top = static_cast<int>(high >> 63);
    return {high << (1 - top), exponent - kPiScaled.exponent - 127 + 62 + top};
}

// The double of sign and r (top bits as above) in the normal range: the biased exponent
// of r is from 1 to the infinite one's; a carry out of the kept bits moves into the
// exponent field, and on to infinity, by itself.
constexpr double compose_normal(std::uint64_t sign, Scaled r) {
    const int biased = r.exponent + 63 + kDoubleBias;
    return std::bit_cast<double>(sign + (static_cast<std::uint64_t>(biased - 1) << kDoubleFraction) +
                                 round_beside_half(r.mantissa, kDropped));
}

// The double of sign and r (top bits as above) below the normal range: false where the
// exact way must decide. The bits below the rounding bit, moved to the top, lie within
// 3 units of all set or none set when the dropped bits lie near one half; 3 units are
// at most 3 2^53 there, and within 2^55 the exact way decides.
constexpr bool round_top_below_normal(std::uint64_t sign, Scaled r, double& result) {
    const int dropped_bits = kDropped + 1 - (r.exponent + 63 + kDoubleBias); // from 12 on
    if (dropped_bits > 64) { // at most half the smallest subnormal, then even: zero
        result = std::bit_cast<double>(sign);
        return true;
    }
    constexpr std::uint64_t kMargin = 1ULL << 55;
    const std::uint64_t below = r.mantissa << (65 - dropped_bits);
    if ((below + kMargin) < 2 * kMargin) return false;
    result = std::bit_cast<double>(sign + round_beside_half(r.mantissa, dropped_bits));
    return true;
}

// The double of sign and r (top bits as above) below the largest double: false where the
// exact way must decide.
constexpr bool round_top_to_double(std::uint64_t sign, Scaled r, double& result) {
    if (r.exponent + 63 + kDoubleBias < 1) return round_top_below_normal(sign, r, result);
    if (near_half(r.mantissa, kDropped)) return false;
    result = compose_normal(sign, r);
    return true;
}

// The exact ways: every argument, every rounding.

// x / 180, rounded to 64 bits, times pi, rounded to 64 bits, rounded to double.
ZELTRO_NOINLINE inline double degrees_to_radians_exact(double x) {
    std::uint64_t sign = 0;
    Scaled degrees{};
    if (!split_double(x, sign, degrees)) return angle_of_special(x);
    return round_to_double(sign, multiply_by_pi(divide_by_half_turn(degrees.mantissa, degrees.exponent)));
}

// x * 180 (exact: 1440 times the 53-bit mantissa has at most 64 bits), divided by pi and
// rounded to 64 bits, rounded to double.
ZELTRO_NOINLINE inline double radians_to_degrees_exact(double x) {
    std::uint64_t sign = 0;
    Scaled radians{};
    if (!split_double(x, sign, radians)) return angle_of_special(x);
    return round_to_double(sign, divide_by_pi(radians.mantissa * kHalfTurnScaled, radians.exponent - kHalfTurnScale));
}

// The short way: the top bits of the conversions of a 53-bit magnitude.
constexpr Scaled turns_top(Scaled degrees) {
    return times_pi_top(divide_by_half_turn(degrees.mantissa, degrees.exponent));
}

constexpr Scaled degrees_top(Scaled radians) {
    return divided_by_pi_top(radians.mantissa * kHalfTurnScaled, radians.exponent - kHalfTurnScale);
}

// A conversion whose short way gives top(magnitude): inline for the normal arguments with
// biased exponents from lowest to highest, whose results are normal; subnormal arguments
// go the short way too, rounded by round_small; the rest, and results near one half, the
// exact way.
template <Scaled (*top)(Scaled), bool (*round_small)(std::uint64_t, Scaled, double&), double (*exact)(double),
          int lowest, int highest>
ZELTRO_ALWAYS_INLINE inline double convert_angle(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>(bits >> kDoubleFraction) & kDoubleInfinite;
    if (static_cast<unsigned>(biased - lowest) > static_cast<unsigned>(highest - lowest)) [[unlikely]] {
        const std::uint64_t fraction = bits & kDoubleFractionMask;
        double result = 0;
        if (biased == 0 && fraction != 0 && round_small(bits & kSignMask, top(subnormal_magnitude(fraction)), result))
            return result;
        return exact(x);
    }
    const Scaled r = top(normal_magnitude(bits, biased));
    if (near_half(r.mantissa, kDropped)) [[unlikely]]
        return exact(x);
    return compose_normal(bits & kSignMask, r);
}

// x pi / 180 lies in [2^(e - 6), 2^(e - 4)) for x in [2^e, 2^(e + 1)): normal from the
// biased exponent 7 on, subnormal for a subnormal x.
constexpr int kTurnsLowest = 7;

// x 180 / pi lies in [2^(e + 5), 2^(e + 7)): finite up to the biased exponent 0x7ff - 7,
// far below the largest double for a subnormal x.
constexpr int kDegreesHighest = kDoubleInfinite - 7;

} // namespace soft_math

constexpr SoftExtended log_correctly_rounded(SoftExtended x) { return soft_math::log_of(x); }
constexpr SoftExtended exp_correctly_rounded(SoftExtended t) { return soft_math::exp_of(t); }

// x / 180, rounded to 64 bits, times pi, rounded to 64 bits, rounded to double.
inline double fused_degrees_to_radians(double x) {
    using namespace soft_math;
    return convert_angle<turns_top, round_top_below_normal, degrees_to_radians_exact, kTurnsLowest,
                         kDoubleInfinite - 1>(x);
}

// x * 180 (exact: 1440 times the 53-bit mantissa has at most 64 bits), divided by pi and
// rounded to 64 bits, rounded to double.
inline double fused_radians_to_degrees(double x) {
    using namespace soft_math;
    return convert_angle<degrees_top, round_top_to_double, radians_to_degrees_exact, 1, kDegreesHighest>(x);
}

} // namespace nuvel32::detail

#endif
