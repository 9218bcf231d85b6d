// DIM_PUNTO, ISINT, SIGN, FACT, DEGTORAD and RADTODEG.
#include <nuvel32/numbers.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "expected_values.inc"
#include "same_double.h"

using namespace nuvel32;

namespace {

// Fixed inputs run through the numeric helpers and are compared with literals or with tables from
// expected_values.inc. The tests share nothing but the constants here, so their order does not
// matter. Where the exact bits count, SameDouble does the comparing, since plain equality takes
// -0.0 for 0.0 and never matches a NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GroupedCase {
    std::int64_t value;
    const char* text;
};

TEST(DimPunto, PutsADotBeforeEveryGroupOfThreeDigits) {
    // The 64-bit minimum has no positive counterpart, so grouping the digits of a plainly negated
    // value would overflow there.
    const GroupedCase cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1.000"},
        {1234567, "1.234.567"},
        {100000, "100.000"},
        {123456, "123.456"},
        {1000000, "1.000.000"},
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1.000"},
        {-1234, "-1.234"},
        {-123456, "-123.456"},
        {std::numeric_limits<std::int64_t>::max(), "9.223.372.036.854.775.807"},
        {std::numeric_limits<std::int64_t>::min(), "-9.223.372.036.854.775.808"},
        {1000000000000000000, "1.000.000.000.000.000.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(DIM_PUNTO(c.value).view(), c.text) << c.value;
}

struct IsIntCase {
    double x;
    bool whole;
};

TEST(IsInt, TrueOnlyForWholeNumbersStrictlyInsideTheBound) {
    // 32766 is the largest whole number accepted: 1e10 is whole too but out of bounds, and
    // 32766.999999999996 is the last double below 32767.
    const IsIntCase cases[] = {
        {3.0, true},       {3.5, false},     {-0.0, true},     {0.0, true},
        {-3.0, true},      {32766.0, true},  {-32766.0, true}, {32767.0, false},
        {-32767.0, false}, {32766.5, false}, {32767.5, false}, {1e10, false},
        {-1e10, false},    {0.1, false},     {1e-300, false},  {32766.999999999996, false},
        {kInf, false},     {-kInf, false},   {kNaN, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ISINT(c.x), c.whole) << c.x;
}

TEST(Sign, GivesPlusOneMinusOneOrPositiveZero) {
    // The smallest subnormal still counts as positive, so no tolerance around zero is allowed;
    // -0.0 and NaN both give +0.0.
    const double cases[][2] = {
        {-0.001, -1.0}, {0.001, 1.0}, {5.0, 1.0},    {-5.0, -1.0},    {0.0, 0.0},
        {-0.0, 0.0},    {kInf, 1.0},  {-kInf, -1.0}, {4.9e-324, 1.0}, {kNaN, 0.0},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameDouble(SIGN(c[0]), c[1])) << c[0];
}

TEST(Fact, MatchesTheRoundedRunningProductFrom0To33) {
    for (std::int16_t n = 0; n <= 33; ++n) EXPECT_TRUE(SameDouble(FACT(n), expected::kFactorials[n])) << n << "!";
    EXPECT_EQ(FACT(5), 120.0);
    // 22! is the last factorial a double holds exactly; from 23! on the product rounds, so the
    // table's bits depend on each step.
    EXPECT_EQ(FACT(22), 1124000727777607680000.0);
}

TEST(Fact, GivesMinusOneOutsideZeroTo33) {
    // Each value must fit in 16 bits: 65536 would wrap to 0, a valid argument.
    for (std::int16_t n : {-1, 34, -32768, 32767, 100}) EXPECT_EQ(FACT(n), -1.0) << n;
}

TEST(DegToRad, MatchesTheExtendedPrecisionComputationBitForBit) {
    for (const auto& row : expected::kDegToRad)
        EXPECT_TRUE(SameDouble(DEGTORAD(row.argument), row.result)) << row.argument << " degrees";
    EXPECT_TRUE(SameDouble(DEGTORAD(180.0), 0x1.921fb54442d18p+1));
}

TEST(RadToDeg, MatchesTheExtendedPrecisionComputationBitForBit) {
    for (const auto& row : expected::kRadToDeg)
        EXPECT_TRUE(SameDouble(RADTODEG(row.argument), row.result)) << row.argument << " radians";
    // The argument falls short of pi by about 1.2e-16, which moves the result by 7e-15, under half
    // the spacing of doubles at 180, so exactly 180.0 is due.
    EXPECT_TRUE(SameDouble(RADTODEG(0x1.921fb54442d18p+1), 180.0));
}

// Infinities and not-a-numbers (with their payloads) come through both conversions as they are.
TEST(DegToRadAndRadToDeg, PassInfinityAndNotANumberThrough) {
    const double payload = std::bit_cast<double>(0x7ff8000000012345ULL);
    const double negative_payload = std::bit_cast<double>(0xfff8000000054321ULL);
    for (double x : {kInf, -kInf, payload, negative_payload}) {
        EXPECT_TRUE(SameDouble(DEGTORAD(x), x)) << x;
        EXPECT_TRUE(SameDouble(RADTODEG(x), x)) << x;
    }
}

} // namespace
