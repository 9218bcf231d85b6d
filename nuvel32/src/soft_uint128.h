// An unsigned 128-bit integer of two 64-bit halves, for compilers that have no
// unsigned __int128 (MSVC, 32-bit targets). It offers the operations of the built-in type
// that the software extended type uses, with the same results (arithmetic modulo 2^128),
// all constexpr. The two steps that cost most, the full product of two 64-bit values and
// the division of 128 bits by 64, use the machine's instructions where the compiler offers
// them, and exact 32-bit pieces elsewhere and at compile time.
#ifndef NUVEL32_SRC_SOFT_UINT128_H
#define NUVEL32_SRC_SOFT_UINT128_H

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
#  include <intrin.h>
#endif

namespace nuvel32::detail {

class SoftUInt128;

namespace uint128 {

constexpr std::uint64_t kLow32 = 0xffffffffULL;

// The full product of a and b, high half and low half, from four 32-bit products.
constexpr void multiply_pieces(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t low_low = (a & kLow32) * (b & kLow32);
    const std::uint64_t low_high = (a & kLow32) * (b >> 32);
    const std::uint64_t high_low = (a >> 32) * (b & kLow32);
    const std::uint64_t middle = (low_low >> 32) + (low_high & kLow32) + (high_low & kLow32); // below 3 2^32
    high = (a >> 32) * (b >> 32) + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
    low = (middle << 32) | (low_low & kLow32);
}

// (high 2^64 + low) / divisor for high < divisor, with the remainder: two steps of long
// division in 32-bit digits over the normalised divisor, each estimate corrected at most
// twice.
constexpr std::uint64_t divide_pieces(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder) {
    constexpr std::uint64_t kDigit = 1ULL << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t divisor_high = divisor >> 32;
    const std::uint64_t divisor_low = divisor & kLow32;
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t rest = low << shift;
    const std::uint64_t rest_high = rest >> 32;
    const std::uint64_t rest_low = rest & kLow32;

    std::uint64_t q1 = top / divisor_high;
    std::uint64_t guess_rest = top - q1 * divisor_high;
    while (q1 >= kDigit || q1 * divisor_low > kDigit * guess_rest + rest_high) {
        --q1;
        guess_rest += divisor_high;
        if (guess_rest >= kDigit) break;
    }
    const std::uint64_t middle = top * kDigit + rest_high - q1 * divisor; // modulo 2^64, below divisor
    std::uint64_t q0 = middle / divisor_high;
    guess_rest = middle - q0 * divisor_high;
    while (q0 >= kDigit || q0 * divisor_low > kDigit * guess_rest + rest_low) {
        --q0;
        guess_rest += divisor_high;
        if (guess_rest >= kDigit) break;
    }
    remainder = (middle * kDigit + rest_low - q0 * divisor) >> shift;
    return q1 * kDigit + q0;
}

// The full product, by the machine's instruction where there is one.
constexpr void multiply_wide(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    if (!std::is_constant_evaluated()) {
#if defined(_MSC_VER) && defined(_M_X64)
        low = _umul128(a, b, &high);
        return;
#elif defined(_MSC_VER) && defined(_M_ARM64)
        high = __umulh(a, b);
        low = a * b;
        return;
#elif defined(__GNUC__) && defined(__x86_64__)
        asm("mulq %3" : "=a"(low), "=d"(high) : "a"(a), "rm"(b) : "cc");
        return;
#endif
    }
    multiply_pieces(a, b, high, low);
}

// (high 2^64 + low) / divisor for high < divisor, by the machine's instruction where there
// is one.
constexpr std::uint64_t divide_narrow(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder) {
    if (!std::is_constant_evaluated()) {
#if defined(_MSC_VER) && defined(_M_X64) && _MSC_VER >= 1920
        return _udiv128(high, low, divisor, &remainder);
#elif defined(__GNUC__) && defined(__x86_64__)
        std::uint64_t quotient = 0;
        asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor) : "cc");
        return quotient;
#endif
    }
    return divide_pieces(high, low, divisor, remainder);
}

} // namespace uint128

class SoftUInt128 {
public:
    constexpr SoftUInt128() = default;

    // An integer converts as it does to the built-in type: a negative one modulo 2^128.
    template <std::integral Integer>
    constexpr SoftUInt128(Integer value) // NOLINT(google-explicit-constructor): an integer type
        : high_(0), low_(static_cast<std::uint64_t>(value)) {
        if constexpr (std::is_signed_v<Integer>) high_ = value < 0 ? ~std::uint64_t{0} : 0;
    }

    static constexpr SoftUInt128 from_halves(std::uint64_t high, std::uint64_t low) {
        SoftUInt128 x;
        x.high_ = high;
        x.low_ = low;
        return x;
    }

    constexpr std::uint64_t high() const { return high_; }
    constexpr std::uint64_t low() const { return low_; }

    // Narrowing keeps the low bits, as for the built-in type.
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) explicit constexpr operator Integer() const {
        return static_cast<Integer>(low_);
    }
    explicit constexpr operator bool() const { return (high_ | low_) != 0; }

    // ---- Arithmetic modulo 2^128 ----------------------------------------------------------

    friend constexpr SoftUInt128 operator+(SoftUInt128 a, SoftUInt128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return from_halves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }

    friend constexpr SoftUInt128 operator-(SoftUInt128 a, SoftUInt128 b) {
        return from_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }

    friend constexpr SoftUInt128 operator-(SoftUInt128 a) { return SoftUInt128() - a; }

    friend constexpr SoftUInt128 operator*(SoftUInt128 a, SoftUInt128 b) {
        SoftUInt128 product;
        uint128::multiply_wide(a.low_, b.low_, product.high_, product.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }

    friend constexpr SoftUInt128 operator/(SoftUInt128 a, SoftUInt128 b) { return divide(a, b, nullptr); }

    friend constexpr SoftUInt128 operator%(SoftUInt128 a, SoftUInt128 b) {
        SoftUInt128 remainder;
        divide(a, b, &remainder);
        return remainder;
    }

    // ---- Bits -----------------------------------------------------------------------------

    friend constexpr SoftUInt128 operator~(SoftUInt128 a) { return from_halves(~a.high_, ~a.low_); }
    friend constexpr SoftUInt128 operator&(SoftUInt128 a, SoftUInt128 b) {
        return from_halves(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr SoftUInt128 operator|(SoftUInt128 a, SoftUInt128 b) {
        return from_halves(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr SoftUInt128 operator^(SoftUInt128 a, SoftUInt128 b) {
        return from_halves(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }

    // Shifts by 0 to 127 bits.
    friend constexpr SoftUInt128 operator<<(SoftUInt128 a, int shift) {
        if (shift >= 64) return from_halves(a.low_ << (shift - 64), 0);
        return from_halves((a.high_ << shift) | ((a.low_ >> 1) >> (63 - shift)), a.low_ << shift);
    }

    friend constexpr SoftUInt128 operator>>(SoftUInt128 a, int shift) {
        if (shift >= 64) return from_halves(0, a.high_ >> (shift - 64));
        return from_halves(a.high_ >> shift, (a.low_ >> shift) | ((a.high_ << 1) << (63 - shift)));
    }

    constexpr SoftUInt128& operator+=(SoftUInt128 b) { return *this = *this + b; }
    constexpr SoftUInt128& operator-=(SoftUInt128 b) { return *this = *this - b; }
    constexpr SoftUInt128& operator*=(SoftUInt128 b) { return *this = *this * b; }
    constexpr SoftUInt128& operator/=(SoftUInt128 b) { return *this = *this / b; }
    constexpr SoftUInt128& operator%=(SoftUInt128 b) { return *this = *this % b; }
    constexpr SoftUInt128& operator&=(SoftUInt128 b) { return *this = *this & b; }
    constexpr SoftUInt128& operator|=(SoftUInt128 b) { return *this = *this | b; }
    constexpr SoftUInt128& operator^=(SoftUInt128 b) { return *this = *this ^ b; }
    constexpr SoftUInt128& operator<<=(int shift) { return *this = *this << shift; }
    constexpr SoftUInt128& operator>>=(int shift) { return *this = *this >> shift; }

    // ---- Order ----------------------------------------------------------------------------

    friend constexpr bool operator==(SoftUInt128 a, SoftUInt128 b) { return a.high_ == b.high_ && a.low_ == b.low_; }
    friend constexpr std::strong_ordering operator<=>(SoftUInt128 a, SoftUInt128 b) {
        if (a.high_ != b.high_) return a.high_ <=> b.high_;
        return a.low_ <=> b.low_;
    }

private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;

    // a / b (b not 0), and a % b into remainder when it is given. A divisor of 32 bits takes
    // three 64-bit divisions; one of 64 bits two narrow divisions (one when a's high half is
    // below it); a wider one, whose quotient has at most 64 bits, is done bit by bit.
    static constexpr SoftUInt128 divide(SoftUInt128 a, SoftUInt128 b, SoftUInt128* remainder) {
        if (b.high_ == 0 && b.low_ <= uint128::kLow32) { // 64-bit divisions by 32-bit digits
            const std::uint64_t divisor = b.low_;
            const std::uint64_t upper = ((a.high_ % divisor) << 32) | (a.low_ >> 32);
            const std::uint64_t lower = ((upper % divisor) << 32) | (a.low_ & uint128::kLow32);
            if (remainder != nullptr) *remainder = lower % divisor;
            return from_halves(a.high_ / divisor, ((upper / divisor) << 32) | (lower / divisor));
        }
        if (b.high_ == 0) {
            std::uint64_t quotient_high = 0;
            std::uint64_t rest = a.high_;
            if (rest >= b.low_) {
                quotient_high = rest / b.low_;
                rest -= quotient_high * b.low_;
            }
            std::uint64_t low_rest = 0;
            const std::uint64_t quotient_low = uint128::divide_narrow(rest, a.low_, b.low_, low_rest);
            if (remainder != nullptr) *remainder = low_rest;
            return from_halves(quotient_high, quotient_low);
        }
        const int shift = std::countl_zero(b.high_) - std::countl_zero(a.high_);
        SoftUInt128 quotient;
        if (shift >= 0) {
            for (int bit = shift; bit >= 0; --bit) {
                const SoftUInt128 step = b << bit;
                if (a >= step) {
                    a -= step;
                    quotient.low_ |= 1ULL << bit;
                }
            }
        }
        if (remainder != nullptr) *remainder = a;
        return quotient;
    }
};

} // namespace nuvel32::detail

#endif
