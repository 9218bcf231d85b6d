// The x87 extended type (sign, 15-bit exponent, 64-bit mantissa with an explicit integer
// bit) in software, for machines whose long double is something else.
//
// Every operation gives the bits the x87 unit gives in its default mode: the exact result
// rounded once to 64 bits, to nearest with ties to even, with the same exponent range,
// gradual underflow, overflow to infinity, and the same not-a-number rules (an invalid
// operation gives the negative quiet "indefinite"; of two not-a-numbers the one with the
// larger mantissa wins, the positive one on a tie). Mantissas are worked on as exact
// 128-bit integers. Everything is constexpr, so constants can be formed at compile time.
#ifndef NUVEL32_SRC_SOFT_EXTENDED_H
#define NUVEL32_SRC_SOFT_EXTENDED_H

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <utility>

#include <platform/attributes.h>

#include "soft_uint128.h"

namespace nuvel32::detail {

// The compiler's own 128-bit integer where it has one; the class of two 64-bit halves
// elsewhere, and wherever NUVEL32_SOFT_UINT128 asks for it (to test and time the class on
// a machine that has both).
#if defined(__SIZEOF_INT128__) && !defined(NUVEL32_SOFT_UINT128)
__extension__ using UInt128 = unsigned __int128;
#else
using UInt128 = SoftUInt128;
#endif

struct SoftExtendedDivisor;

class SoftExtended {
public:
    // +0.
    constexpr SoftExtended() = default;

    // The exact value of a double.
    constexpr explicit SoftExtended(double value) { *this = from_double(value); }

    // The value of an integer, rounded to 64 bits (exact up to 2^64 in magnitude).
    template <std::integral Integer>
    constexpr explicit SoftExtended(Integer value) {
        const bool negative = value < 0;
        const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (magnitude == 0) return;
        const int shift = std::countl_zero(magnitude);
        mantissa_ = magnitude << shift;
        sign_exponent_ = static_cast<std::uint16_t>(sign_bit(negative) | (kBias + 63 - shift));
    }

    // The value with these fields, as the x87 stores them in memory.
    static constexpr SoftExtended from_bits(std::uint16_t sign_exponent, std::uint64_t mantissa) {
        SoftExtended x;
        x.sign_exponent_ = sign_exponent;
        x.mantissa_ = mantissa;
        return x;
    }

    // mantissa * 2^exponent, rounded once.
    static constexpr SoftExtended from_parts(bool negative, std::uint64_t mantissa, int exponent) {
        return round(negative, exponent, mantissa, false);
    }

    // magnitude * 2^exponent rounded once; sticky tells that the true value lies a little
    // above magnitude, and may only be set when magnitude has more than 65 bits.
    static constexpr SoftExtended from_wide(bool negative, UInt128 magnitude, int exponent, bool sticky) {
        const int shift = leading_zeros(magnitude);
        SoftExtended result;
        if (magnitude != 0 &&
            round_normal(negative, exponent - shift + kBias + 127, magnitude << shift, sticky, result))
            return result;
        return round(negative, exponent, magnitude, sticky);
    }

    // The exact value of a double (a not-a-number is made quiet, as loading it does). The
    // double's fraction moves up under the integer bit; only a subnormal double needs
    // normalising.
    static constexpr SoftExtended from_double(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        const auto sign = static_cast<std::uint16_t>((bits >> 48) & kSignBit);
        const auto biased = static_cast<int>((bits >> 52) & kDoubleInfinite);
        const std::uint64_t fraction = bits << 12 >> 1; // at bits 62..11
        if (static_cast<unsigned>(biased - 1) < static_cast<unsigned>(kDoubleInfinite - 1))
            return from_bits(static_cast<std::uint16_t>(sign | (biased - kDoubleBias + kBias)), kIntegerBit | fraction);
        if (biased == kDoubleInfinite)
            return from_bits(sign | kInfiniteExponent,
                             fraction == 0 ? kIntegerBit : kIntegerBit | kQuietBit | fraction);
        if (fraction == 0) return from_bits(sign, 0);
        const int shift = std::countl_zero(fraction); // value = fraction 2^(-1074 - 11)
        return from_bits(static_cast<std::uint16_t>(sign | (kBias - kDoubleBias + 1 - shift)), fraction << shift);
    }

    static constexpr SoftExtended infinity(bool negative = false) {
        return from_bits(sign_bit(negative) | kInfiniteExponent, kIntegerBit);
    }

    constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
    constexpr std::uint64_t mantissa() const { return mantissa_; }

    // ---- Arithmetic ------------------------------------------------------------------

    friend constexpr SoftExtended operator-(SoftExtended x) {
        x.sign_exponent_ ^= kSignBit;
        return x;
    }

    // Each operation tries the short way for normal operands and a normal result first. The
    // operators are always inlined into the series that use them: a call costs more than the
    // short way itself, most of all under an emulator.

    ZELTRO_ALWAYS_INLINE friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
        if (a.is_normal() && b.is_normal()) return add_finite(a, b);
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        return add(a, b);
    }

    // Not a + (-b): a not-a-number b keeps its own sign.
    ZELTRO_ALWAYS_INLINE friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
        if (a.is_normal() && b.is_normal()) return add_finite(a, -b);
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        return add(a, -b);
    }

    ZELTRO_ALWAYS_INLINE friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
        if (a.is_normal() && b.is_normal()) {
            UInt128 product = UInt128{a.mantissa_} * b.mantissa_; // in [2^126, 2^128)
            int biased = a.biased_exponent() + b.biased_exponent() - kBias;
            if (product >> 127) ++biased;
            else product <<= 1;
            SoftExtended result;
            if (round_normal(a.negative() != b.negative(), biased, product, false, result)) return result;
        }
        return multiply(a, b);
    }

    ZELTRO_ALWAYS_INLINE friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
        SoftExtended result;
        if (a.is_normal() && b.is_normal() && divide_normal(a, b, divide_mantissas(a.mantissa_, b.mantissa_), result))
            return result;
        return divide(a, b);
    }

    // Division by a divisor fixed in advance (below the class).
    friend constexpr SoftExtendedDivisor constant_divisor(SoftExtended value);
    friend constexpr SoftExtended operator/(SoftExtended a, const SoftExtendedDivisor& b);

    // ---- Comparison (false whenever a not-a-number takes part) ------------------------

    friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
        if (a.is_nan() || b.is_nan()) return false;
        if (a.is_zero() && b.is_zero()) return true;
        return a.sign_exponent_ == b.sign_exponent_ && a.mantissa_ == b.mantissa_;
    }

    friend constexpr bool operator<(SoftExtended a, SoftExtended b) {
        if (a.is_nan() || b.is_nan() || (a.is_zero() && b.is_zero())) return false;
        if (a.negative() != b.negative()) return a.negative();
        return a.negative() ? b.magnitude_key() < a.magnitude_key() : a.magnitude_key() < b.magnitude_key();
    }

    friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }

    // ---- The library functions the number routines use ---------------------------------

    friend constexpr bool isfinite(SoftExtended x) { return x.biased_exponent() != kInfiniteExponent; }
    friend constexpr bool isnan(SoftExtended x) { return x.is_nan(); }

    // x = m 2^exponent with m in [0.5, 1); zero, infinity and not-a-number come back as they are.
    friend constexpr SoftExtended frexp(SoftExtended x, int* exponent) {
        *exponent = 0;
        if (!isfinite(x) || x.is_zero()) return x;
        const Unpacked u = x.unpack();
        *exponent = u.exponent + 64;
        return from_bits(sign_bit(x.negative()) | (kBias - 1), u.mantissa);
    }

    // x 2^exponent, rounded once (below the normal range) and overflowing to infinity.
    friend constexpr SoftExtended ldexp(SoftExtended x, int exponent) {
        if (!isfinite(x) || x.is_zero()) return x;
        const Unpacked u = x.unpack();
        return round(x.negative(), u.exponent + exponent, u.mantissa, false);
    }

    // x rounded to a whole number, ties to even; the sign of a zero result is x's.
    friend constexpr SoftExtended nearbyint(SoftExtended x) {
        if (!isfinite(x) || x.is_zero()) return x;
        const Unpacked u = x.unpack();
        if (u.exponent >= 0) return x;
        return round(x.negative(), 0, round_off(u.mantissa, -u.exponent, false), false);
    }

    // x truncated toward zero; x must fit the signed 64-bit range.
    friend constexpr std::int64_t to_integer(SoftExtended x) {
        if (!isfinite(x) || x.is_zero()) return 0;
        const Unpacked u = x.unpack();
        std::uint64_t magnitude = 0;
        if (u.exponent >= 0) magnitude = u.exponent < 64 ? u.mantissa << u.exponent : 0;
        else if (u.exponent > -64) magnitude = u.mantissa >> -u.exponent;
        return x.negative() ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }

    // x rounded once to double, with the double's gradual underflow and overflow; a
    // not-a-number keeps the top 51 bits of its payload. A normal double result is the
    // top 53 bits rounded, a carry out of them moving into
    // the exponent field, and on to infinity, by itself.
    friend constexpr double to_double(SoftExtended x) {
        constexpr int kDropped = 63 - kDoubleFraction;
        constexpr std::uint64_t kHalfDropped = 1ULL << (kDropped - 1);
        const int double_biased = x.biased_exponent() - kBias + kDoubleBias;
        if (static_cast<unsigned>(double_biased - 1) >= static_cast<unsigned>(kDoubleInfinite - 1))
            return to_double_otherwise(x);
        const std::uint64_t sign = x.negative() ? 1ULL << 63 : 0;
        const std::uint64_t kept = x.mantissa_ >> kDropped;
        const std::uint64_t dropped = x.mantissa_ & ((1ULL << kDropped) - 1);
        const std::uint64_t rounded = kept + ((dropped + (kept & 1)) > kHalfDropped ? 1 : 0);
        return std::bit_cast<double>(sign + (static_cast<std::uint64_t>(double_biased - 1) << kDoubleFraction) +
                                     rounded);
    }

private:
    static constexpr int kDoubleFraction = 52;
    static constexpr int kDoubleBias = 1023;
    static constexpr int kDoubleInfinite = 0x7ff;

    // to_double where the result is not a normal double.
    ZELTRO_NOINLINE static constexpr double to_double_otherwise(SoftExtended x) {
        constexpr int kDoubleLowestExponent = -1074; // of the last bit of the smallest subnormal
        constexpr std::uint64_t kInfiniteBits = std::uint64_t{kDoubleInfinite} << kDoubleFraction;
        constexpr std::uint64_t kDoubleQuiet = 1ULL << (kDoubleFraction - 1);
        constexpr std::uint64_t kFractionMask = (1ULL << kDoubleFraction) - 1;
        const std::uint64_t sign = x.negative() ? 1ULL << 63 : 0;
        if (x.is_nan())
            return std::bit_cast<double>(sign | kInfiniteBits | kDoubleQuiet | ((x.mantissa_ >> 11) & kFractionMask));
        if (x.is_infinite()) return std::bit_cast<double>(sign | kInfiniteBits);
        if (x.is_zero()) return std::bit_cast<double>(sign);
        const Unpacked u = x.unpack();
        int lowest = std::max(u.exponent + 63 - kDoubleFraction, kDoubleLowestExponent);
        auto mantissa = static_cast<std::uint64_t>(round_off(u.mantissa, lowest - u.exponent, false));
        if (mantissa == 1ULL << (kDoubleFraction + 1)) {
            mantissa >>= 1;
            ++lowest;
        }
        const int biased = (mantissa & (1ULL << kDoubleFraction)) != 0 ? lowest - kDoubleLowestExponent + 1 : 0;
        if (biased >= kDoubleInfinite) return std::bit_cast<double>(sign | kInfiniteBits);
        return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << kDoubleFraction) |
                                     (mantissa & kFractionMask));
    }

    static constexpr std::uint16_t kSignBit = 0x8000;
    static constexpr std::uint16_t kInfiniteExponent = 0x7fff;
    static constexpr int kBias = 16383;
    // Exponent of the last mantissa bit of the subnormals and of the smallest normals.
    static constexpr int kLowestExponent = 1 - kBias - 63;
    static constexpr std::uint64_t kIntegerBit = 1ULL << 63;
    static constexpr std::uint64_t kQuietBit = 1ULL << 62;

    // A finite non-zero value as mantissa * 2^exponent with the mantissa's top bit set.
    struct Unpacked {
        std::uint64_t mantissa;
        int exponent;
    };

    std::uint64_t mantissa_ = 0;
    std::uint16_t sign_exponent_ = 0;

    static constexpr std::uint16_t sign_bit(bool negative) { return negative ? kSignBit : 0; }
    constexpr bool negative() const { return (sign_exponent_ & kSignBit) != 0; }
    constexpr int biased_exponent() const { return sign_exponent_ & kInfiniteExponent; }
    constexpr bool is_zero() const { return biased_exponent() == 0 && mantissa_ == 0; }
    constexpr bool is_nan() const { return !isfinite(*this) && mantissa_ != kIntegerBit; }
    constexpr bool is_infinite() const { return !isfinite(*this) && mantissa_ == kIntegerBit; }
    // Orders magnitudes: the exponent field above the mantissa.
    constexpr UInt128 magnitude_key() const { return (static_cast<UInt128>(biased_exponent()) << 64) | mantissa_; }

    static constexpr int leading_zeros(UInt128 x) {
        const auto high = static_cast<std::uint64_t>(x >> 64);
        return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
    }

    static constexpr SoftExtended zero(bool negative) { return from_bits(sign_bit(negative), 0); }
    static constexpr SoftExtended indefinite() {
        return from_bits(kSignBit | kInfiniteExponent, kIntegerBit | kQuietBit);
    }

    constexpr Unpacked unpack() const {
        const int biased = biased_exponent();
        Unpacked u{mantissa_, biased == 0 ? kLowestExponent : biased + kLowestExponent - 1};
        const int shift = std::countl_zero(u.mantissa);
        u.mantissa <<= shift;
        u.exponent -= shift;
        return u;
    }

    constexpr bool is_normal() const {
        return static_cast<unsigned>(biased_exponent() - 1) < static_cast<unsigned>(kInfiniteExponent - 1);
    }

    // The quotient of two mantissas (top bits set) times 2^65: its 65 or 66 bits, with a
    // sticky bit for the remainder, are more than enough to round from.
    struct Quotient {
        UInt128 bits;
        bool sticky;
    };

    // From floor(dividend 2^64 / divisor) and the remainder: one more bit and the sticky bit.
    static constexpr Quotient quotient_with_remainder(UInt128 quotient, std::uint64_t remainder,
                                                      std::uint64_t divisor) {
        const UInt128 twice_remainder = UInt128{remainder} << 1;
        const bool next_bit = twice_remainder >= divisor;
        return {(quotient << 1) | (next_bit ? 1 : 0), twice_remainder != (next_bit ? UInt128{divisor} : 0)};
    }

    // One wide division; the remainder follows from the quotient's low half.
    static constexpr Quotient divide_mantissas(std::uint64_t dividend, std::uint64_t divisor) {
        const UInt128 quotient = (UInt128{dividend} << 64) / divisor;
        const std::uint64_t remainder = 0 - static_cast<std::uint64_t>(quotient) * divisor;
        return quotient_with_remainder(quotient, remainder, divisor);
    }

    // a / b for normal a and b from the quotient of their mantissas (65 or 66 bits, its top
    // bit moved to bit 127), when the result is normal.
    ZELTRO_ALWAYS_INLINE static constexpr bool divide_normal(SoftExtended a, SoftExtended b, Quotient q,
                                                             SoftExtended& result) {
        const int top_gap = (q.bits >> 65) != 0 ? 62 : 63;
        const int biased = a.biased_exponent() - b.biased_exponent() + kBias - (top_gap - 62);
        return round_normal(a.negative() != b.negative(), biased, q.bits << top_gap, q.sticky, result);
    }

    // The rare cases of the operations live out of line, so that the short ways inlined
    // into a series keep their registers.

    // a * b in every other case.
    ZELTRO_NOINLINE static constexpr SoftExtended multiply(SoftExtended a, SoftExtended b) {
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        const bool negative = a.negative() != b.negative();
        if (a.is_infinite() || b.is_infinite()) {
            if (a.is_zero() || b.is_zero()) return indefinite();
            return infinity(negative);
        }
        if (a.is_zero() || b.is_zero()) return zero(negative);
        const Unpacked x = a.unpack();
        const Unpacked y = b.unpack();
        return round(negative, x.exponent + y.exponent, UInt128{x.mantissa} * y.mantissa, false);
    }

    // a / b in every other case.
    ZELTRO_NOINLINE static constexpr SoftExtended divide(SoftExtended a, SoftExtended b) {
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        const bool negative = a.negative() != b.negative();
        if (a.is_infinite()) return b.is_infinite() ? indefinite() : infinity(negative);
        if (b.is_infinite()) return zero(negative);
        if (b.is_zero()) return a.is_zero() ? indefinite() : infinity(negative);
        if (a.is_zero()) return zero(negative);
        const Unpacked x = a.unpack();
        const Unpacked y = b.unpack();
        const Quotient q = divide_mantissas(x.mantissa, y.mantissa);
        return round(negative, x.exponent - y.exponent - 65, q.bits, q.sticky);
    }

    // bits (top bit set) times 2^(biased - kBias - 127), plus a sticky fraction below its
    // last bit, rounded to nearest even, when it is at least the smallest normal number:
    // the short way of every operation. False leaves the rest to the general way.
    ZELTRO_ALWAYS_INLINE static constexpr bool round_normal(bool negative, int biased, UInt128 bits, bool sticky,
                                                            SoftExtended& result) {
        constexpr std::uint64_t kHalf = 1ULL << 63;
        if (biased < 1) return false;
        auto mantissa = static_cast<std::uint64_t>(bits >> 64);
        const auto below = static_cast<std::uint64_t>(bits);
        if (below > kHalf || (below == kHalf && (sticky || (mantissa & 1) != 0))) {
            if (++mantissa == 0) {
                mantissa = kIntegerBit;
                ++biased;
            }
        }
        if (biased >= kInfiniteExponent) result = infinity(negative);
        else result = from_bits(sign_bit(negative) | static_cast<std::uint16_t>(biased), mantissa);
        return true;
    }

    // a + b for finite non-zero a and b. A subnormal operand counts with the exponent of
    // the smallest normals, its mantissa as it stands; a result below the normal range is
    // exact (the operands' bits all lie on its grid), so it needs no rounding.
    ZELTRO_ALWAYS_INLINE static constexpr SoftExtended add_finite(SoftExtended a, SoftExtended b) {
        if (a.magnitude_key() < b.magnitude_key()) std::swap(a, b);
        const int a_exponent = std::max(a.biased_exponent(), 1);
        // a's mantissa at bits 126..63; b's aligned to it, with what falls off its end kept
        // as a sticky bit.
        const int distance = a_exponent - std::max(b.biased_exponent(), 1);
        const UInt128 big = UInt128{a.mantissa_} << 63;
        UInt128 small = 0;
        bool sticky = true;
        if (distance <= 63) {
            small = UInt128{b.mantissa_} << (63 - distance);
            sticky = false;
        } else if (distance < 127) {
            small = b.mantissa_ >> (distance - 63);
            sticky = (b.mantissa_ << (127 - distance)) != 0;
        }
        UInt128 sum = 0;
        if (a.negative() == b.negative()) {
            sum = big + small;
        } else {
            sum = big - small - (sticky ? 1 : 0); // less by a fraction below one unit
            if (sum == 0 && !sticky) return zero(false);
        }
        const int shift = leading_zeros(sum);
        const int biased = a_exponent + 1 - shift;
        if (biased < 1) { // sum in units of the subnormals' last bit
            const UInt128 units = a_exponent <= 64 ? sum >> (64 - a_exponent) : sum << (a_exponent - 64);
            return from_bits(sign_bit(a.negative()), static_cast<std::uint64_t>(units));
        }
        SoftExtended result;
        round_normal(a.negative(), biased, sum << shift, sticky, result);
        return result;
    }

    // Of two operands one of which is a not-a-number: the not-a-number, made quiet; of two
    // not-a-numbers the one with the larger mantissa, the positive one when they are equal.
    static constexpr SoftExtended propagate_nan(SoftExtended a, SoftExtended b) {
        const bool a_is_nan = a.is_nan();
        const bool b_is_nan = b.is_nan();
        a.mantissa_ |= kQuietBit;
        b.mantissa_ |= kQuietBit;
        if (!b_is_nan) return a;
        if (!a_is_nan) return b;
        if (a.mantissa_ != b.mantissa_) return a.mantissa_ > b.mantissa_ ? a : b;
        return a.negative() ? b : a;
    }

    // magnitude / 2^shift rounded to nearest, ties to even; sticky tells that bits below
    // the magnitude's last one are not all zero. A shift of 0 or less is exact.
    static constexpr UInt128 round_off(UInt128 magnitude, int shift, bool sticky) {
        if (shift <= 0) return magnitude << -shift;
        if (shift > 128) return 0; // below half of the last place
        const UInt128 kept = shift == 128 ? 0 : magnitude >> shift;
        const UInt128 rest = shift == 128 ? magnitude : magnitude & ((UInt128{1} << shift) - 1);
        const UInt128 half = UInt128{1} << (shift - 1);
        const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
        return kept + (up ? 1 : 0);
    }

    // (magnitude + a sticky fraction) * 2^exponent rounded once to the extended type. The
    // sticky bit may only be set when the magnitude has more than 65 bits, so that it is
    // always below the rounding bit.
    static constexpr SoftExtended round(bool negative, int exponent, UInt128 magnitude, bool sticky) {
        if (magnitude == 0) return zero(negative);
        const int top = 127 - leading_zeros(magnitude);
        int lowest = std::max(exponent + top - 63, kLowestExponent);
        UInt128 mantissa = round_off(magnitude, lowest - exponent, sticky);
        if (mantissa == UInt128{1} << 64) {
            mantissa >>= 1;
            ++lowest;
        }
        if (mantissa == 0) return zero(negative);
        int biased = 0;
        if (mantissa & kIntegerBit) biased = lowest - kLowestExponent + 1;
        if (biased >= kInfiniteExponent) return infinity(negative);
        return from_bits(sign_bit(negative) | static_cast<std::uint16_t>(biased), static_cast<std::uint64_t>(mantissa));
    }

    // a + b for operands that are not not-a-numbers.
    ZELTRO_NOINLINE static constexpr SoftExtended add(SoftExtended a, SoftExtended b) {
        if (a.is_infinite() || b.is_infinite()) {
            if (a.is_infinite() && b.is_infinite() && a.negative() != b.negative()) return indefinite();
            return a.is_infinite() ? a : b;
        }
        if (a.is_zero() && b.is_zero()) return zero(a.negative() && b.negative());
        if (a.is_zero()) return b;
        if (b.is_zero()) return a;
        return add_finite(a, b);
    }
};

// A divisor fixed in advance, with the reciprocal of its mantissa to 128 bits: dividing
// by it is a multiplication, with a true division only when the quotient lies too close to
// halfway between two neighbours to tell the rounding from the product. Same results as
// dividing by value.
struct SoftExtendedDivisor {
    SoftExtended value;
    UInt128 reciprocal; // floor(2^191 / mantissa), at most 2^128 - 1, for a normal value
};

constexpr SoftExtendedDivisor constant_divisor(SoftExtended value) {
    const std::uint64_t mantissa = value.mantissa_;
    if (!value.is_normal() || mantissa == SoftExtended::kIntegerBit) return {value, ~UInt128{0}};
    const UInt128 high = (UInt128{1} << 127) / mantissa; // below 2^64
    const UInt128 rest = (UInt128{1} << 127) % mantissa;
    return {value, (high << 64) | ((rest << 64) / mantissa)};
}

ZELTRO_ALWAYS_INLINE constexpr SoftExtended operator/(SoftExtended a, const SoftExtendedDivisor& b) {
    const SoftExtended divisor = b.value;
    if (!a.is_normal() || !divisor.is_normal()) return SoftExtended::divide(a, divisor);
    // a's mantissa times the reciprocal, shifted down by 64: the quotient times 2^127, at most
    // 2 units short (4 once doubled below).
    const std::uint64_t dividend = a.mantissa_;
    const UInt128 low_product = UInt128{dividend} * static_cast<std::uint64_t>(b.reciprocal);
    UInt128 approximation = UInt128{dividend} * static_cast<std::uint64_t>(b.reciprocal >> 64) +
                            static_cast<std::uint64_t>(low_product >> 64);
    int biased = a.biased_exponent() - divisor.biased_exponent() + SoftExtended::kBias;
    if ((approximation >> 127) == 0) {
        approximation <<= 1;
        --biased;
    }
    constexpr std::uint64_t kHalf = 1ULL << 63;
    constexpr std::uint64_t kUncertain = 16; // below half by at most this much: maybe half or above
    const auto below = static_cast<std::uint64_t>(approximation);
    SoftExtended result;
    if (below - (kHalf - kUncertain) > kUncertain &&
        SoftExtended::round_normal(a.negative() != divisor.negative(), biased, approximation, true, result))
        return result;
    return a / divisor;
}

} // namespace nuvel32::detail

#endif
