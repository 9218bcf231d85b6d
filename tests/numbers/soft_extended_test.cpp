// The software extended type beside the x87 unit, bit for bit: every operation on random
// operands of every class (normal, subnormal, zero, infinity, not-a-number, near the ends
// of the exponent range, with mantissas that end in long runs of zeros so that ties occur),
// and the real-number work of the routines over the power sweep and special arguments.
// Where long double is not the x87 type there is no unit to compare with; there the fused
// angle conversions are still checked against the software type's own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "extended_math.h"
#include "power_sweep.h"
#include "soft_extended_math.h"

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#  define HAS_X87_UNIT 1
#endif

namespace {

using nuvel32::detail::SoftExtended;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

std::string hex(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

// Counts disagreements and keeps the first few for the failure message; describe() names
// the case and is only called for a disagreement.
class Mismatches {
public:
    template <class Describe>
    void check(bool same, Describe describe) {
        if (same) return;
        if (++count_ <= kShown) shown_ += "  " + describe() + "\n";
    }
    int count() const { return count_; }
    const std::string& shown() const { return shown_; }

private:
    static constexpr int kShown = 10;
    int count_ = 0;
    std::string shown_;
};

#if defined(HAS_X87_UNIT)

// ---- Values and their bits ---------------------------------------------------------------

struct Bits {
    std::uint16_t sign_exponent;
    std::uint64_t mantissa;
    bool operator==(const Bits&) const = default;
};

Bits bits_of(long double x) {
    Bits b{};
    std::memcpy(&b.mantissa, &x, sizeof b.mantissa);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&x) + sizeof b.mantissa, sizeof b.sign_exponent);
    return b;
}

Bits bits_of(SoftExtended x) { return {x.sign_exponent(), x.mantissa()}; }

long double x87_from(Bits b) {
    long double x = 0;
    std::memcpy(&x, &b.mantissa, sizeof b.mantissa);
    std::memcpy(reinterpret_cast<char*>(&x) + sizeof b.mantissa, &b.sign_exponent, sizeof b.sign_exponent);
    return x;
}

SoftExtended soft_from(Bits b) { return SoftExtended::from_bits(b.sign_exponent, b.mantissa); }

std::string hex(Bits b) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent, static_cast<unsigned long long>(b.mantissa));
    return text;
}

// ---- Random operands -----------------------------------------------------------------

constexpr std::uint16_t kSign = 0x8000;
constexpr int kBias = 16383;
constexpr int kInfiniteExponent = 0x7fff;
constexpr std::uint64_t kIntegerBit = 1ULL << 63;

// Canonical x87 values of every class, weighted towards the middle of the range where the
// arithmetic does its work.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t start) : random_(start) {}

    Bits any() {
        const std::uint64_t r = random_.next();
        const auto sign = static_cast<std::uint16_t>((r & 1) != 0 ? kSign : 0);
        switch ((r >> 1) % 16) {
        case 0:
            return {sign, 0}; // zero
        case 1:
            return {sign, mantissa() >> (1 + (r >> 8) % 63)}; // subnormal
        case 2:
            return {static_cast<std::uint16_t>(sign | kInfiniteExponent), kIntegerBit}; // infinity
        case 3:
            return {static_cast<std::uint16_t>(sign | kInfiniteExponent), mantissa() | (1ULL << 62)}; // NaN
        case 4:
            return {static_cast<std::uint16_t>(sign | (1 + (r >> 8) % 80)), mantissa()};
        case 5:
            return {static_cast<std::uint16_t>(sign | (kInfiniteExponent - 1 - (r >> 8) % 80)), mantissa()};
        default:
            return {static_cast<std::uint16_t>(sign | (kBias - 80 + (r >> 8) % 160)), mantissa()};
        }
    }

    // A second operand for a: often close to it in exponent or in value, so that sums
    // cancel and products land near the range's ends.
    Bits near(Bits a) {
        const std::uint64_t r = random_.next();
        Bits b = any();
        const int exponent = a.sign_exponent & kInfiniteExponent;
        if (exponent == 0 || exponent == kInfiniteExponent) return b;
        switch (r % 4) {
        case 0: {
            const int moved = exponent + static_cast<int>((r >> 8) % 130) - 65;
            if (moved >= 1 && moved < kInfiniteExponent) {
                b.sign_exponent = static_cast<std::uint16_t>((b.sign_exponent & kSign) | moved);
                b.mantissa |= kIntegerBit;
            }
            break;
        }
        case 1:
            b.sign_exponent = static_cast<std::uint16_t>((b.sign_exponent & kSign) | exponent);
            b.mantissa = a.mantissa + ((r >> 8) % 16) - 8;
            if ((b.mantissa & kIntegerBit) == 0) b.mantissa = a.mantissa;
            break;
        default:
            break;
        }
        return b;
    }

    double any_double() {
        const std::uint64_t r = random_.next();
        if (r % 4 == 0) return std::bit_cast<double>(random_.next()); // every class, NaN payloads too
        return std::ldexp(std::bit_cast<double>(0x3ff0000000000000ULL | (random_.next() >> 12)),
                          static_cast<int>((r >> 8) % 200) - 100);
    }

    int any_int(int limit) {
        const auto span = 2 * static_cast<std::uint64_t>(limit) + 1;
        return static_cast<int>(static_cast<std::int64_t>(random_.next() % span) - limit);
    }

private:
    // A mantissa with its integer bit set; half of them end in a run of zeros.
    std::uint64_t mantissa() {
        std::uint64_t m = random_.next() | kIntegerBit;
        const std::uint64_t r = random_.next();
        if (r % 2 == 0) m &= ~0ULL << (r >> 8) % 64;
        return m;
    }

    power_sweep::SplitMix64 random_;
};

constexpr int kOperandPairs = 200000;

TEST(SoftExtended, ArithmeticMatchesTheX87UnitBitForBit) {
    OperandSource source(0xA1B2C3D4);
    Mismatches mismatches;
    for (int i = 0; i < kOperandPairs; ++i) {
        const Bits a = source.any();
        const Bits b = source.near(a);
        const long double x = x87_from(a), y = x87_from(b);
        const SoftExtended sx = soft_from(a), sy = soft_from(b);
        const auto operands = [&] { return hex(a) + " and " + hex(b); };
        mismatches.check(bits_of(x + y) == bits_of(sx + sy), [&] { return "+ of " + operands(); });
        mismatches.check(bits_of(x - y) == bits_of(sx - sy), [&] { return "- of " + operands(); });
        mismatches.check(bits_of(x * y) == bits_of(sx * sy), [&] { return "* of " + operands(); });
        mismatches.check(bits_of(x / y) == bits_of(sx / sy), [&] { return "/ of " + operands(); });
        mismatches.check(bits_of(x / y) == bits_of(sx / constant_divisor(sy)),
                         [&] { return "/ by a fixed divisor of " + operands(); });
        mismatches.check((x < y) == (sx < sy) && (x > y) == (sx > sy) && (x == y) == (sx == sy),
                         [&] { return "comparison of " + operands(); });
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

TEST(SoftExtended, ConversionsAndLibraryFunctionsMatchTheX87UnitBitForBit) {
    OperandSource source(0x5A5A5A5A);
    Mismatches mismatches;
    for (int i = 0; i < kOperandPairs; ++i) {
        const Bits a = source.any();
        const long double x = x87_from(a);
        const SoftExtended sx = soft_from(a);
        const double dx = static_cast<double>(x), dsx = to_double(sx);
        mismatches.check(same_bits(dx, dsx),
                         [&] { return "to double of " + hex(a) + ": " + hex(dx) + " against " + hex(dsx); });

        const double d = source.any_double();
        mismatches.check(bits_of(static_cast<long double>(d)) == bits_of(SoftExtended(d)),
                         [&] { return "from double " + hex(d); });

        const int shift = source.any_int(200);
        mismatches.check(bits_of(std::ldexp(x, shift)) == bits_of(ldexp(sx, shift)),
                         [&] { return "ldexp of " + hex(a) + " by " + std::to_string(shift); });
        if (std::isfinite(x) && std::fabs(x) < 0x1p70L) {
            mismatches.check(bits_of(std::nearbyint(x)) == bits_of(nearbyint(sx)),
                             [&] { return "nearbyint of " + hex(a); });
            if (std::fabs(x) < 0x1p62L)
                mismatches.check(static_cast<std::int64_t>(x) == to_integer(sx),
                                 [&] { return "to integer of " + hex(a); });
        }
        if (std::isfinite(x)) {
            int k = 0, sk = 0;
            const long double m = std::frexp(x, &k);
            const SoftExtended sm = frexp(sx, &sk);
            mismatches.check(bits_of(m) == bits_of(sm) && k == sk, [&] { return "frexp of " + hex(a); });
        }
        const int whole = source.any_int(1 << 30);
        mismatches.check(bits_of(static_cast<long double>(whole)) == bits_of(SoftExtended(whole)),
                         [&] { return "from integer " + std::to_string(whole); });
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

// ---- The routines' real-number work --------------------------------------------------

TEST(SoftExtended, PowerMatchesTheX87UnitOverTheSweepAndSpecialArguments) {
    using nuvel32::detail::power_by_logarithms;
    std::vector<power_sweep::Arguments> arguments = power_sweep::arguments();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double payload = std::bit_cast<double>(0x7ff8000000012345ULL);
    const double negative_payload = std::bit_cast<double>(0xfff8000000054321ULL);
    for (double base : {inf, nan, -nan, payload, negative_payload, 0x1p-1074, 0x1.fffffffffffffp+1023, -2.0, -inf})
        for (double exponent :
             {0.0, -0.0, 1.0, -1.0, 0.5, 2000.0, -2000.0, inf, -inf, nan, -nan, payload, negative_payload, 0x1p-1074})
            arguments.push_back({base, exponent});

    Mismatches mismatches;
    for (const auto& a : arguments) {
        const double x87 = power_by_logarithms<long double>(a.base, a.exponent);
        const double soft = power_by_logarithms<SoftExtended>(a.base, a.exponent);
        mismatches.check(same_bits(x87, soft), [&] {
            return hex(a.base) + " ^ " + hex(a.exponent) + ": " + hex(x87) + " against " + hex(soft);
        });
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

// The software type evaluates ln and e^x in fixed point, the x87 unit by double-extended
// series: both must give the true result rounded once. The arguments crowd where the
// fixed-point evaluation changes course: around 1 (where ln keeps every bit of a tiny
// result, from either side), at the edges of its table steps, for the smallest and
// largest numbers, and for e^t near the ends of the range, at tiny t and halfway between
// two of its steps.
TEST(SoftExtended, LogarithmAndExponentialMatchTheX87Evaluation) {
    using nuvel32::detail::exp_rounded;
    using nuvel32::detail::log_rounded;
    OperandSource source(0x106E4B);
    power_sweep::SplitMix64 random(0x106E4C);
    Mismatches mismatches;
    const auto check_log = [&](double x) {
        mismatches.check(bits_of(log_rounded(static_cast<long double>(x))) == bits_of(log_rounded(SoftExtended(x))),
                         [&] { return "ln of " + hex(x); });
    };
    const auto check_exp = [&](long double t) {
        mismatches.check(bits_of(exp_rounded(t)) == bits_of(exp_rounded(soft_from(bits_of(t)))),
                         [&] { return "e^ of " + hex(bits_of(t)); });
    };
    constexpr double kStepBoundaries = 256; // m = 1 + (2 j + 1) / 256 is halfway between steps
    constexpr int kRounds = 50000;
    for (int i = 0; i < kRounds; ++i) {
        const std::uint64_t r = random.next();
        const double d = std::fabs(source.any_double());
        if (d > 0 && std::isfinite(d)) check_log(d);
        check_log(std::bit_cast<double>(r >> 12)); // subnormal
        check_log(1.0 + std::ldexp(static_cast<double>(static_cast<std::int64_t>(r >> 40) - (1 << 23)),
                                   -static_cast<int>(24 + r % 40))); // near 1, either side
        const double step_edge = (1.0 + static_cast<double>(2 * (r % 128) + 1) / kStepBoundaries) *
                                 (1.0 + std::ldexp(static_cast<double>(r >> 60) - 8.0, -52));
        check_log(std::ldexp(step_edge, static_cast<int>((r >> 8) % 2000) - 1000));

        const long double t = source.any_double();
        if (std::isfinite(t)) check_exp(t);
        check_exp((r & 8) != 0 ? 0.0L : -0.0L);
        const long double step = std::log(2.0L) / 64;
        const long double halfway = (static_cast<long double>(source.any_int(1 << 20)) + 0.5L) * step;
        check_exp(halfway * (1 + std::ldexp(static_cast<long double>(source.any_int(16)), -62)));
        check_exp(std::ldexp(static_cast<long double>(r | (1ULL << 63)), -127 - static_cast<int>(r % 20)) *
                  ((r & 2) != 0 ? 1 : -1)); // tiny, around 2^-64
        const long double edge = (r & 1) != 0 ? 11356.5L : -11355.0L;
        check_exp(edge + std::ldexp(static_cast<long double>(source.any_int(1 << 30)), -30));
        check_exp(std::ldexp(static_cast<long double>(r | (1ULL << 63)), -63 + static_cast<int>(r % 15)) *
                  ((r & 4) != 0 ? 1 : -1)); // 64-bit mantissas from 1 to 2^14
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

TEST(SoftExtended, AnglesAndFactorialStepsMatchTheX87Unit) {
    using namespace nuvel32::detail;
    OperandSource source(0x0A561E5);
    Mismatches mismatches;
    for (int i = 0; i < kOperandPairs; ++i) {
        const double x = source.any_double();
        mismatches.check(same_bits(degrees_to_radians<long double>(x), degrees_to_radians<SoftExtended>(x)),
                         [&] { return "degrees to radians of " + hex(x); });
        mismatches.check(same_bits(radians_to_degrees<long double>(x), radians_to_degrees<SoftExtended>(x)),
                         [&] { return "radians to degrees of " + hex(x); });
        const int factor = source.any_int(40);
        const double x87_product = multiply_to_double<long double>(x, factor);
        mismatches.check(same_bits(x87_product, multiply_to_double<SoftExtended>(x, factor)),
                         [&] { return hex(x) + " times " + std::to_string(factor); });
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

#endif

// ---- The fused angle conversions ------------------------------------------------------
// The software type converts angles in one fused pass; it must give the bits of the x87
// unit's steps and of the software type's own steps, which it was written against.

// One conversion two or three ways, and on the x87 unit its 64-bit value before the last
// rounding.
struct AngleConversion {
    const char* name;
    double (*stepwise)(double);
    double (*fused)(double);
    double factor; // about what the conversion multiplies by
#if defined(HAS_X87_UNIT)
    double (*x87)(double);
    long double (*unrounded)(double);
#endif
};

#if defined(HAS_X87_UNIT)
long double degrees_unrounded(double x) {
    using namespace nuvel32::detail;
    return static_cast<long double>(x) / kHalfTurnDivisor<long double> * kPi<long double>;
}

long double radians_unrounded(double x) {
    using namespace nuvel32::detail;
    return static_cast<long double>(x) * 180.0L / kPiDivisor<long double>;
}
#endif

const AngleConversion kAngleConversions[] = {
    {"degrees to radians", nuvel32::detail::degrees_to_radians_stepwise<SoftExtended>,
     nuvel32::detail::degrees_to_radians<SoftExtended>, std::numbers::pi / 180,
#if defined(HAS_X87_UNIT)
     nuvel32::detail::degrees_to_radians<long double>, degrees_unrounded
#endif
    },
    {"radians to degrees", nuvel32::detail::radians_to_degrees_stepwise<SoftExtended>,
     nuvel32::detail::radians_to_degrees<SoftExtended>, 180 / std::numbers::pi,
#if defined(HAS_X87_UNIT)
     nuvel32::detail::radians_to_degrees<long double>, radians_unrounded
#endif
    },
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Checks one conversion on many arguments and counts how the 64-bit value met the last
// rounding: exactly halfway between two doubles, one unit beside halfway, both of them
// with a result below the normal range, and 2 to 4 units beside halfway (where the fused
// conversions stop deciding from the top bits of their product alone).
class AngleCheck {
public:
    explicit AngleCheck(const AngleConversion& conversion) : conversion_(conversion) {}

    void operator()(double x) {
        const double stepwise = conversion_.stepwise(x);
        const double fused = conversion_.fused(x);
#if defined(HAS_X87_UNIT)
        const double expected = conversion_.x87(x);
        count_landing(conversion_.unrounded(x));
#else
        const double expected = stepwise;
#endif
        mismatches_.check(same_bits(expected, stepwise) && same_bits(expected, fused), [&] {
            return std::string(conversion_.name) + " of " + hex(x) + ": expected " + hex(expected) + ", steps " +
                   hex(stepwise) + ", fused " + hex(fused);
        });
    }

    const Mismatches& mismatches() const { return mismatches_; }
    int ties() const { return ties_; }
    int ties_below_normal() const { return ties_below_normal_; }
    int beside_ties() const { return beside_ties_; }
    int near_ties() const { return near_ties_; }

private:
#if defined(HAS_X87_UNIT)
    void count_landing(long double r) {
        const double d = static_cast<double>(r);
        if (!std::isfinite(d)) return;
        const bool below_normal = std::fabs(d) < DBL_MIN;
        for (const double neighbour : {std::nextafter(d, -kInfinity), std::nextafter(d, kInfinity)}) {
            if (!std::isfinite(neighbour)) continue;
            const long double halfway = (static_cast<long double>(d) + neighbour) / 2; // exact
            if (r == halfway) {
                ++ties_;
                if (below_normal) ++ties_below_normal_;
            } else if (r == std::nextafter(halfway, -HUGE_VALL) || r == std::nextafter(halfway, HUGE_VALL)) {
                ++beside_ties_;
            } else {
                const long double unit = std::nextafter(halfway, HUGE_VALL) - halfway;
                const long double units = std::fabs(r - halfway) / unit;
                if (units >= 2 && units <= 4) ++near_ties_;
            }
        }
    }

#endif

    const AngleConversion& conversion_;
    Mismatches mismatches_;
    int ties_ = 0;
    int ties_below_normal_ = 0;
    int beside_ties_ = 0;
    int near_ties_ = 0;
};

// A random double of the binade with this biased exponent (0: the subnormals); half of
// them end in a run of zeros, so that quotients come out exact.
double in_binade(power_sweep::SplitMix64& random, int biased) {
    const std::uint64_t r = random.next();
    std::uint64_t fraction = random.next() >> 12;
    if ((r & 2) != 0) fraction &= ~0ULL << (r >> 8) % 53;
    if (biased == 0 && fraction == 0) fraction = 1;
    return std::bit_cast<double>(((r & 1) << 63) | (static_cast<std::uint64_t>(biased) << 52) | fraction);
}

// Every argument within this many units of the last place either side of x.
template <class Check>
void around(Check& check, double x, int units) {
    double below = x;
    double above = x;
    check(x);
    for (int i = 0; i < units; ++i) {
        below = std::nextafter(below, -kInfinity);
        above = std::nextafter(above, kInfinity);
        check(below);
        check(above);
    }
}

TEST(SoftExtended, FusedAngleConversionsMatchTheStepsBitForBit) {
    const double kEdges[] = {
        0.0,
        -0.0,
        kInfinity,
        -kInfinity,
        std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(0xfff8000000000123ULL), // negative, with a payload
        std::bit_cast<double>(0x7ff0000000000001ULL), // signalling
        std::bit_cast<double>(0xfff4000000abcdefULL), // signalling, negative
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        3 * std::numeric_limits<double>::denorm_min(),
        DBL_MIN - std::numeric_limits<double>::denorm_min(),
        DBL_MIN,
        -DBL_MIN,
        DBL_MAX,
        -DBL_MAX,
        std::nextafter(DBL_MAX, 0.0),
        1.0,
        -1.0,
        45.0,
        90.0,
        180.0,
        -180.0,
        360.0,
        0x1.921fb54442d18p+1,
        0x1.921fb54442d19p+1,
        0x1.921fb54442d18p-1020,
        0x1.68p+1023,
        0x1.68p-1017,
    };
    constexpr int kPerBinade = 64;
    constexpr int kThresholdUnits = 2000;
    constexpr int kTinyMultiples = 4000;
    constexpr int kHunted = 200000; // random arguments, to meet the rare ties
    for (const AngleConversion& conversion : kAngleConversions) {
        AngleCheck check(conversion);
        power_sweep::SplitMix64 random(0xA9C1E5);
        for (const double x : kEdges) check(x);
        for (int biased = 0; biased < 0x7ff; ++biased)
            for (int i = 0; i < kPerBinade; ++i) check(in_binade(random, biased));
        // Where the result leaves the normal range, goes below half the smallest subnormal,
        // and (for the growing conversion) overflows; each value of the quotient of 180 by a
        // power of two, exact at the first step.
        around(check, DBL_MIN / conversion.factor, kThresholdUnits);
        around(check, std::ldexp(1 / conversion.factor, -1075), kThresholdUnits);
        if (conversion.factor > 1) around(check, DBL_MAX / conversion.factor, kThresholdUnits);
        for (int k = 1; k < kTinyMultiples; ++k) check(k * std::numeric_limits<double>::denorm_min());
        for (int e = -1074; e < 1017; ++e) check(std::ldexp(180.0, e));
        // Arguments all over the range, and arguments whose results lie just below the normal
        // range, where the last rounding drops more bits.
        const int below_normal = static_cast<int>(std::log2(DBL_MIN / conversion.factor)) + 1023;
        for (int i = 0; i < kHunted; ++i) {
            check(in_binade(random, 1 + static_cast<int>(random.next() % 0x7fe)));
            check(in_binade(random, std::max(0, below_normal - static_cast<int>(random.next() % 6))));
        }
        EXPECT_EQ(check.mismatches().count(), 0) << check.mismatches().shown();
#if defined(HAS_X87_UNIT)
        // The arguments did meet the cases that decide the last bit (the same arguments
        // everywhere: the checks without an x87 unit meet them too).
        EXPECT_GT(check.ties(), 0) << conversion.name;
        EXPECT_GT(check.ties_below_normal(), 0) << conversion.name;
        EXPECT_GT(check.beside_ties(), 0) << conversion.name;
        EXPECT_GT(check.near_ties(), 0) << conversion.name;
#endif
    }
}

// The fused conversions round the top 64 bits of their product or quotient, which the
// 64-bit rounding may lie up to 3 units above, when the bits they drop do not lie near one
// half. Wherever they answer so, they must give what rounding that 64-bit value does: top
// bits whose dropped part lies on both sides of one half, and at the carries out of it, at
// every place from the top of the normal range to below half the smallest subnormal.
TEST(SoftExtended, AngleShortcutRoundsAsThe64BitValue) {
    namespace soft_math = nuvel32::detail::soft_math;
    power_sweep::SplitMix64 random(0x5407C);
    Mismatches mismatches;
    int answered = 0;
    int declined = 0;
    // the top and the bottom of the normal range place by place, the middle in big steps
    for (int biased = 0x7fe; biased >= -60;
         biased = biased > 0x7f0 || biased <= 40 ? biased - 1 : std::max(biased - 97, 40)) {
        const int exponent = biased - 1023 - 63; // of the top bits' last bit
        const int dropped = std::min(biased >= 1 ? 11 : 12 - biased, 64);
        const std::uint64_t unit = dropped == 64 ? 0 : 1ULL << dropped;
        const std::uint64_t half = 1ULL << (dropped - 1);
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t kept = (random.next() | (1ULL << 63)) & (0 - unit);
            const std::uint64_t sign = (random.next() & 1) << 63;
            const std::uint64_t bases[] = {kept + half, kept + unit - 1, ~std::uint64_t{0}, std::uint64_t{1} << 63};
            for (const std::uint64_t base : bases) {
                for (int offset = -6; offset <= 6; ++offset) {
                    const std::uint64_t top = base + static_cast<std::uint64_t>(offset);
                    if ((top >> 63) == 0) continue;
                    double got = 0;
                    if (!soft_math::round_top_to_double(sign, {top, exponent}, got)) {
                        ++declined;
                        continue;
                    }
                    ++answered;
                    for (std::uint64_t above = 0; above <= 3; ++above) {
                        const bool carry = top + above < top; // 2^64: 2^63 one place up
                        const soft_math::Scaled value = carry ? soft_math::Scaled{1ULL << 63, exponent + 1}
                                                              : soft_math::Scaled{top + above, exponent};
                        const double expected = soft_math::round_to_double(sign, value);
                        mismatches.check(same_bits(expected, got), [&] {
                            return "top bits " + std::to_string(top) + " + " + std::to_string(above) + " times 2^" +
                                   std::to_string(exponent) + ": expected " + hex(expected) + ", got " + hex(got);
                        });
                    }
                }
            }
        }
    }
    EXPECT_GT(answered, 1000);
    EXPECT_GT(declined, 100);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

// Quotients by pi whose fraction lies within a few units of 2^-64 of one half, which the
// reciprocal cannot round: built backwards from the remainder, s 2^(63 + extra) = q pi + r
// with r beside pi / 2. A remainder and a number of extra bits leave one 64-bit q at most,
// so these are all the dividends whose quotient comes within about 50 units of one half;
// random arguments all but never meet them.
TEST(SoftExtended, DivisionByPiRoundsQuotientsBesideOneHalf) {
    using nuvel32::detail::UInt128;
    namespace soft_math = nuvel32::detail::soft_math;
    const std::uint64_t pi = soft_math::kPiScaled.mantissa;
    UInt128 inverse = pi; // pi inverse = 1 mod 2^128: Newton's steps double the good bits
    for (int i = 0; i < 7; ++i) inverse *= 2 - pi * inverse;
    ASSERT_EQ(pi * inverse, UInt128{1});
    Mismatches mismatches;
    int built = 0;
    for (int extra = 1; extra <= 2; ++extra) {
        const UInt128 mask = (UInt128{1} << (63 + extra)) - 1;
        for (int beside = -40; beside <= 40; ++beside) {
            const std::uint64_t remainder = pi / 2 + static_cast<std::uint64_t>(beside);
            const UInt128 quotient = (0 - UInt128{remainder} * inverse) & mask;
            if ((quotient >> 63) != 1) continue; // not a 64-bit quotient
            const auto s = static_cast<std::uint64_t>((quotient * pi + remainder) >> (63 + extra));
            if (s < (1ULL << 62)) continue;
            ++built;
            const SoftExtended expected = SoftExtended(s) / nuvel32::detail::kPi<SoftExtended>;
            const soft_math::Scaled fused = soft_math::divide_by_pi(s, 0);
            const SoftExtended got = SoftExtended::from_parts(false, fused.mantissa, fused.exponent);
            bool same = expected.sign_exponent() == got.sign_exponent() && expected.mantissa() == got.mantissa();
#if defined(HAS_X87_UNIT)
            same = same && bits_of(static_cast<long double>(s) / nuvel32::detail::kPi<long double>) == bits_of(got);
#endif
            mismatches.check(same, [&] { return std::to_string(s) + " / pi"; });
        }
    }
    EXPECT_GT(built, 40);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.shown();
}

} // namespace
