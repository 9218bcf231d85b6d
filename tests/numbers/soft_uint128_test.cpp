// The 128-bit integer class of two 64-bit halves beside the compiler's unsigned __int128,
// bit for bit, over edge operands (0, 1, the ends of each half, single bits, runs of ones)
// and random ones of every width; its 32-bit-piece product and division against the wide
// ones. Where the compiler has no __int128 the class is checked against its own identities
// (quotient times divisor plus remainder) instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "soft_uint128.h"

namespace {

using nuvel32::detail::SoftUInt128;
namespace uint128 = nuvel32::detail::uint128;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Prints the high half first and pads both halves to 16 digits, so the text reads as one 128-bit
// number; the 32 digits and the terminator fit in the buffer.
std::string hex(SoftUInt128 x) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(x.high()),
                  static_cast<unsigned long long>(x.low()));
    return text;
}

// Operands that find carries, borrows and shifts across the halves, then random ones
// whose widths are spread evenly from 1 to 128 bits.
std::vector<SoftUInt128> operands() {
    const std::uint64_t halves[] = {0,
                                    1,
                                    2,
                                    3,
                                    0x7fffffffULL,
                                    0x80000000ULL,
                                    0xffffffffULL,
                                    0x100000000ULL,
                                    0x8000000000000000ULL,
                                    0x7fffffffffffffffULL,
                                    kAllOnes - 1,
                                    kAllOnes,
                                    0xc90fdaa22168c235ULL};
    std::vector<SoftUInt128> values;
    // Pairing each half with each gives 13 * 13 = 169 operands, which come first in the list; the
    // 2000 random ones follow.
    for (const std::uint64_t high : halves)
        for (const std::uint64_t low : halves) values.push_back(SoftUInt128::from_halves(high, low));
    std::mt19937_64 engine(128);
    for (int i = 0; i < 2000; ++i) {
        const int width = 1 + static_cast<int>(engine() % 128);
        SoftUInt128 x = SoftUInt128::from_halves(engine(), engine());
        // A width of 5 gives the mask (1 << 5) - 1 = 31 and keeps the low five bits. Width 128
        // bypasses the mask, since building it would take a shift by the full width of the type.
        values.push_back(width == 128 ? x : x & ((SoftUInt128(1) << width) - 1));
    }
    return values;
}

const std::vector<SoftUInt128> kOperands = operands();

TEST(SoftUInt128, ProductAndDivisionPiecesMatchTheWideOnes) {
    std::mt19937_64 engine(64);
    for (int i = 0; i < 200000; ++i) {
        // A shift of 0 to 63 leaves operands of very different lengths, so products with an empty
        // upper half turn up as well as full ones. Either operand may be zero.
        const std::uint64_t a = engine() >> (engine() % 64);
        const std::uint64_t b = engine() >> (engine() % 64);
        std::uint64_t high = 0, low = 0, wide_high = 0, wide_low = 0;
        uint128::multiply_pieces(a, b, high, low);
        uint128::multiply_wide(a, b, wide_high, wide_low);
        ASSERT_EQ(high, wide_high) << a << " * " << b;
        ASSERT_EQ(low, wide_low) << a << " * " << b;

        // Every third round forces an odd, hence nonzero, divisor, and every fifth sets its top
        // bit; in the other rounds b is used as drawn and may be zero, which the next line skips.
        const std::uint64_t divisor = b | (i % 3 == 0 ? 1 : 0) | (i % 5 == 0 ? 1ULL << 63 : 0);
        if (divisor == 0) continue;
        // With top < divisor the quotient fits in 64 bits: for divisor 3, top is at most 2, and
        // the largest dividend, 3 * 2^64 - 1, gives 2^64 - 1.
        const std::uint64_t top = engine() % divisor; // the narrow division needs top < divisor
        std::uint64_t remainder = 0, wide_remainder = 0;
        const std::uint64_t quotient = uint128::divide_pieces(top, a, divisor, remainder);
        ASSERT_EQ(quotient, uint128::divide_narrow(top, a, divisor, wide_remainder))
            << top << ":" << a << " / " << divisor;
        ASSERT_EQ(remainder, wide_remainder);
        // quotient * divisor + remainder gives the dividend back.
        uint128::multiply_pieces(quotient, divisor, high, low);
        const SoftUInt128 back = SoftUInt128::from_halves(high, low) + remainder;
        ASSERT_EQ(back, SoftUInt128::from_halves(top, a));
        ASSERT_LT(remainder, divisor);
    }
}

TEST(SoftUInt128, DivisionGivesTheDividendBack) {
    for (std::size_t i = 0; i < kOperands.size(); ++i) {
        const SoftUInt128 a = kOperands[i];
        // The list has 2169 entries and 7 shares no factor with that, so each operand serves as
        // divisor exactly once; i = 0 picks entry 3.
        const SoftUInt128 b = kOperands[(i * 7 + 3) % kOperands.size()];
        if (b == 0) continue;
        const SoftUInt128 q = a / b;
        const SoftUInt128 r = a % b;
        // The identity below can't settle the quotient without this bound: 7 / 3 answered as 1
        // remainder 4 would also give 7 back.
        ASSERT_LT(r, b) << hex(a) << " / " << hex(b);
        ASSERT_EQ(q * b + r, a) << hex(a) << " / " << hex(b);
    }
}

// Everything is usable at compile time, with the results of the run-time paths.
constexpr SoftUInt128 kPiSquared = SoftUInt128(0xc90fdaa22168c235ULL) * 0xc90fdaa22168c235ULL;
static_assert(kPiSquared.high() == 0x9de9e64df22ef2d2ULL && kPiSquared.low() == 0xb3ea3c0408645ef9ULL);
static_assert((SoftUInt128(1) << 127) / 0xc90fdaa22168c235ULL == SoftUInt128(0xa2f9836e4e441529ULL));
// The borrow has to run out of the low half into the high one and wrap to 2^128 - 1.
static_assert(SoftUInt128(0) - 1 == SoftUInt128::from_halves(kAllOnes, kAllOnes));
// A negative int extends its sign through both halves; filling with zeros would leave the high
// half empty.
static_assert(SoftUInt128(-1) == ~SoftUInt128(0));

#if defined(__SIZEOF_INT128__)

// The keyword keeps pedantic builds from warning about a type outside the standard.
__extension__ using Builtin = unsigned __int128;

// The high half is widened before the shift, because shifting a 64-bit value by 64 is undefined.
Builtin builtin(SoftUInt128 x) { return (Builtin{x.high()} << 64) | x.low(); }

// Compares in the builtin type, so the verdict doesn't rest on the class's own ==. A failed ASSERT
// returns from this helper only, and the calling loop goes on.
void expect_same(SoftUInt128 got, Builtin want, const char* what, SoftUInt128 a, SoftUInt128 b) {
    ASSERT_EQ(builtin(got), want) << hex(a) << " " << what << " " << hex(b) << ": " << hex(got);
}

TEST(SoftUInt128, EveryOperationMatchesTheBuiltinType) {
    for (std::size_t i = 0; i < kOperands.size(); ++i) {
        // Steps of 61 from a start that moves with i take about 36 partners for each operand
        // instead of all 2169.
        for (std::size_t j = i % 13; j < kOperands.size(); j += 61) {
            const SoftUInt128 a = kOperands[i];
            const SoftUInt128 b = kOperands[j];
            const Builtin x = builtin(a);
            const Builtin y = builtin(b);
            expect_same(a + b, x + y, "+", a, b);
            expect_same(a - b, x - y, "-", a, b);
            expect_same(a * b, x * y, "*", a, b);
            expect_same(a & b, x & y, "&", a, b);
            expect_same(a | b, x | y, "|", a, b);
            expect_same(a ^ b, x ^ y, "^", a, b);
            expect_same(~a, ~x, "~", a, b);
            expect_same(-a, 0 - x, "neg", a, b);
            // Dividing the builtin type by zero is undefined, so those pairs skip both operators.
            if (y != 0) {
                expect_same(a / b, x / y, "/", a, b);
                expect_same(a % b, x % y, "%", a, b);
            }
            // Keeps the count within 0 to 127, as the builtin shift is undefined from 128 up; a
            // low half of 200 shifts by 72, across the halves.
            const int shift = static_cast<int>(b.low() % 128);
            expect_same(a << shift, x << shift, "<<", a, b);
            expect_same(a >> shift, x >> shift, ">>", a, b);
            ASSERT_EQ(a == b, x == y);
            ASSERT_EQ(a < b, x < y) << hex(a) << " < " << hex(b);
            ASSERT_EQ(a >= b, x >= y);
            ASSERT_EQ(static_cast<bool>(a), x != 0);
            // Narrowing keeps the low bits: 2^32 + 5 becomes 5.
            ASSERT_EQ(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(x));
            ASSERT_EQ(static_cast<std::int64_t>(a), static_cast<std::int64_t>(x));
        }
    }
}

TEST(SoftUInt128, IntegersConvertAsToTheBuiltinType) {
    const std::int64_t values[] = {0, 1, -1, INT64_MIN, INT64_MAX, -12345};
    for (const std::int64_t v : values) {
        const SoftUInt128 x(v);
        ASSERT_EQ(builtin(x), static_cast<Builtin>(v)) << v;
        // Both sides start from the same narrowed int, so values that don't fit in one still
        // compare like with like.
        ASSERT_EQ(builtin(SoftUInt128(static_cast<int>(v))), static_cast<Builtin>(static_cast<int>(v))) << v;
    }
    // An unsigned 64-bit value with its top bit set must leave the high half zero, unlike the
    // signed -1 above, which has the same 64 bits.
    ASSERT_EQ(builtin(SoftUInt128(kAllOnes)), Builtin{kAllOnes});
}

#endif

} // namespace
