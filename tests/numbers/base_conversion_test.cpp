// TODECIMAL, DECIMALTO, FROMTO and the power routine ELEVA they take digit weights from.
#include <nuvel32/numbers.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "expected_values.inc"
#include "same_double.h"

using namespace nuvel32;

namespace {

// The range is lopsided: kInt32Min has the magnitude 2147483648, one more than kInt32Max.
// DECIMALTO has to write all of it, while the reading side stops at 2147483647 for both signs, so
// tests that read a value back start at kInt32Min + 1.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// An empty decimal stands for a refusal. It can't be confused with the value zero, which comes
// back as "0".
struct ToDecimalCase {
    const char* text;
    std::uint8_t base;
    const char* decimal;
};

// Bases 2 to 16 are accepted, with digits in either case and one leading minus. For example,
// "-ABC" in base 13 is -(10*169 + 11*13 + 12) = -1845. Text without digits reads as "0", but only
// in a valid base: "" gives "0" in base 10 and the empty text in base 17.
TEST(ToDecimal, ReadsDigitsOfEveryBaseOrGivesEmpty) {
    // Leading zeros must not count towards the size limit, so 22 and 255 characters of text still
    // read as 1. Both strings have to outlive the table, which keeps only their c_str() pointers.
    const std::string zeros_then_one = std::string(21, '0') + "1";
    const std::string longest_zeros = std::string(254, '0') + "1";
    const ToDecimalCase cases[] = {
        {"FF", 16, "255"},
        {"ff", 16, "255"},
        {"fF", 16, "255"},
        {"-101", 2, "-5"},
        {"7FFFFFFF", 16, "2147483647"},
        {"-7fffffff", 16, "-2147483647"},
        {"2147483647", 10, "2147483647"},
        {"1111111111111111111111111111111", 2, "2147483647"},
        {"17777777777", 8, "2147483647"},
        {"80000000", 16, ""},
        {"2147483648", 10, ""},
        {"-2147483648", 10, ""},
        {"FFFFFFFFF", 16, ""},
        {"10000000000", 10, ""},
        {"12", 2, ""},
        {"1G", 16, ""},
        {"A", 10, ""},
        {"9", 9, ""},
        {"+5", 10, ""},
        {"1-1", 10, ""},
        {"--1", 10, ""},
        {" 1", 10, ""},
        {"1 ", 10, ""},
        {"", 10, "0"},
        {"-", 10, "0"},
        {"-0", 10, "0"},
        {"000", 2, "0"},
        {zeros_then_one.c_str(), 16, "1"},
        {longest_zeros.c_str(), 16, "1"},
        {"0000000000007FFFFFFF", 16, "2147483647"},
        {"10", 2, "2"},
        {"10", 3, "3"},
        {"10", 16, "16"},
        {"zz", 36, ""},
        {"1", 0, ""},
        {"1", 1, ""},
        {"1", 17, ""},
        {"", 17, ""},
        {"-", 255, ""},
        {"123", 4, "27"},
        {"-ABC", 13, "-1845"},
        {"\xB0", 16, ""},
    };
    // The base is turned into an int for the message because a std::uint8_t would be printed as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(TODECIMAL(c.text, c.base).view(), c.decimal) << '"' << c.text << "\" in base " << int(c.base);
}

// Here the empty text means that the base was refused.
struct DecimalToCase {
    std::int32_t value;
    std::uint8_t base;
    const char* text;
};

// The whole signed range can be written, down to kInt32Min, whose base 2 form takes a sign and 32
// digits. A base outside 2 to 16 gives the empty text even for the value 0, which otherwise is
// "0".
TEST(DecimalTo, WritesUpperCaseDigitsWithSign) {
    const DecimalToCase cases[] = {
        {0, 2, "0"},
        {0, 16, "0"},
        {255, 16, "FF"},
        {-10, 2, "-1010"},
        {-2147483647, 16, "-7FFFFFFF"},
        {35, 8, "43"},
        {1, 2, "1"},
        {-1, 16, "-1"},
        {kInt32Max, 2, "1111111111111111111111111111111"},
        {kInt32Max, 10, "2147483647"},
        {kInt32Max, 3, "12112122212110202101"},
        {43981, 16, "ABCD"},
        {kInt32Min, 16, "-80000000"},
        {kInt32Min, 10, "-2147483648"},
        {kInt32Min, 2, "-10000000000000000000000000000000"},
        {kInt32Min, 7, "-104134211162"},
        {15, 15, "10"},
        {14, 15, "E"},
        {1845, 13, "ABC"},
        {5, 0, ""},
        {5, 1, ""},
        {5, 17, ""},
        {0, 255, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DECIMALTO(c.value, c.base).view(), c.text) << c.value << " in base " << int(c.base);
}

// Either base can cause the refusal, and so can a digit that doesn't belong to the source base.
struct FromToCase {
    const char* text;
    std::uint8_t from;
    std::uint8_t to;
    const char* result;
};

// A refusal while reading has to end the conversion. An empty source text counts as zero, so
// passing a refused reading on as text would turn "12" in base 2 into "0" instead of the empty
// text. Equal bases still rewrite the number: "0010" from 2 to 2 loses its leading zeros.
TEST(FromTo, RewritesBetweenBasesOrGivesEmpty) {
    const FromToCase cases[] = {
        {"FF", 16, 2, "11111111"}, {"777", 8, 16, "1FF"},
        {"12", 10, 17, ""},        {"12", 1, 10, ""},
        {"12", 2, 10, ""},         {"ff", 16, 10, "255"},
        {"-101", 2, 16, "-5"},     {"", 10, 2, "0"},
        {"-", 16, 2, "0"},         {"7FFFFFFF", 16, 8, "17777777777"},
        {"80000000", 16, 10, ""},  {"-7FFFFFFF", 16, 2, "-1111111111111111111111111111111"},
        {"0010", 2, 2, "10"},      {"z", 16, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FROMTO(c.text, c.from, c.to).view(), c.result)
            << '"' << c.text << "\" from " << int(c.from) << " to " << int(c.to);
}

// Random values through every pair of bases come back unchanged, and agree with writing
// the value in the target base directly.
TEST(FromTo, RoundTripsRandomValuesThroughEveryPairOfBases) {
    // The fixed seed repeats the same values on each run with the same standard library; how the
    // distribution maps them may differ between libraries.
    std::mt19937 random(20261215);
    // kInt32Min is left out because FROMTO can't read its magnitude, and the comparison with
    // DECIMALTO would fail.
    std::uniform_int_distribution<std::int32_t> any_value(kInt32Min + 1, kInt32Max);
    // Each of the 40 values goes through 15 * 15 = 225 pairs, equal bases included. The assertions
    // stop at the first mismatch so that one fault doesn't fill the log.
    for (int round = 0; round < 40; ++round) {
        const std::int32_t value = any_value(random);
        const std::string decimal = std::to_string(value);
        for (std::uint8_t from = 2; from <= 16; ++from) {
            const ShortString written = DECIMALTO(value, from);
            for (std::uint8_t to = 2; to <= 16; ++to) {
                const ShortString rewritten = FROMTO(written, from, to);
                ASSERT_EQ(rewritten, DECIMALTO(value, to)) << value << " from base " << int(from) << " to " << int(to);
                // The check above compares the library with itself. This one ties the result to
                // std::to_string, so an error shared by both routines shows up as well.
                ASSERT_EQ(TODECIMAL(rewritten, to).view(), decimal)
                    << value << " from base " << int(from) << " to " << int(to);
            }
        }
    }
}

// TODECIMAL reads back what DECIMALTO writes, at the edges of the signed 32-bit range and
// around every power of two. -2147483648 alone has a magnitude beyond 2147483647, so it
// reads back as the empty text.
TEST(ToDecimal, ReadsBackWhatDecimalToWritesAtTheRangeEdges) {
    std::vector<std::int32_t> values = {0, 1, -1, kInt32Max, kInt32Max - 1, kInt32Min + 1, kInt32Min + 2};
    // Bit 30 is the last one whose power fits a signed 32-bit value, and 2^30 + 1 still fits too.
    // Small neighbours repeat (3 comes from both 2 + 1 and 4 - 1), which does no harm.
    for (int bit = 1; bit < 31; ++bit) {
        const std::int32_t power = std::int32_t{1} << bit;
        for (std::int32_t v : {power - 1, power, power + 1}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    for (std::uint8_t base = 2; base <= 16; ++base) {
        for (std::int32_t value : values)
            EXPECT_EQ(TODECIMAL(DECIMALTO(value, base), base).view(), std::to_string(value))
                << value << " in base " << int(base);
        EXPECT_EQ(TODECIMAL(DECIMALTO(kInt32Min, base), base).view(), "") << "base " << int(base);
    }
}

// ---- ELEVA -----------------------------------------------------------------------------

constexpr std::uint8_t kUntouchedFault = 77;
// ELEVA answers through two references and doesn't write both in every case. Preloading them with
// values that no expected row uses shows whether each was written: the fault codes here run from 1
// to 4, and 77 is none of them.
constexpr double kUntouchedResult = -12345.5;

// A negative exponent reports fault 2 and still delivers the power. In the other rows the fault
// keeps its preloaded value, since success doesn't reset it.
TEST(Eleva, MatchesTheExtendedPrecisionComputationBitForBit) {
    for (const auto& row : expected::kPowers) {
        double result = kUntouchedResult;
        std::uint8_t fault = kUntouchedFault;
        ELEVA(row.base, row.exponent, result, fault);
        EXPECT_TRUE(SameDouble(result, row.result)) << row.base << " ^ " << row.exponent;
        EXPECT_EQ(fault, row.exponent < 0 ? 2 : kUntouchedFault) << row.base << " ^ " << row.exponent;
    }
}

// The digit weights of base conversion: every power of a base 2 to 16 that a returnable
// total can use comes out as the exact whole number.
TEST(Eleva, GivesExactWeightsForEveryDigitPositionBelowTheLimit) {
    for (int base = 2; base <= 16; ++base) {
        std::uint64_t exact = 1;
        // The ULL makes the bound a 64-bit product, 34359738352, which would overflow an int. Base
        // 2 runs up to position 34 (17179869184) and base 16 up to position 8 (4294967296). These
        // are far below 2^53, so the conversion to double loses nothing.
        for (int position = 0; exact <= 16ULL * kInt32Max; ++position, exact *= base) {
            double result = 0.0;
            std::uint8_t fault = 0;
            ELEVA(base, position, result, fault);
            EXPECT_EQ(result, static_cast<double>(exact)) << base << " ^ " << position;
            EXPECT_EQ(fault, 0);
        }
    }
}

// When writes_result is false, the result field is ignored and the preloaded value is expected to
// survive.
struct FaultCase {
    double base;
    double exponent;
    std::uint8_t fault;
    bool writes_result;
    double result;
};

// The base decides first: zero gives fault 1 whatever the exponent. A negative base gives 3 for a
// positive exponent and 4 for a negative one, both without a result, but an exponent of zero, of
// either sign, yields 1. Overflow is no fault: 2 ^ 2000 gives infinity and leaves the fault alone.
// Callers must clear the fault before the call to be able to trust it afterwards.
TEST(Eleva, ReportsAwkwardArgumentsThroughFaultWithoutClearingIt) {
    const double inf = std::numeric_limits<double>::infinity();
    const FaultCase cases[] = {
        {0.0, 3.0, 1, false, 0},
        {0.0, 0.0, 1, false, 0},
        {-0.0, -1.0, 1, false, 0},
        {2.0, -1.0, 2, true, 0.5},
        {4.0, -0.5, 2, true, 0.5},
        {-2.0, 2.0, 3, false, 0},
        {-2.0, 0.5, 3, false, 0},
        {-2.0, -2.0, 4, false, 0},
        {-inf, 1.0, 3, false, 0},
        {-2.0, 0.0, kUntouchedFault, true, 1.0},
        {-2.0, -0.0, kUntouchedFault, true, 1.0},
        {2.0, 10.0, kUntouchedFault, true, 1024.0},
        {7.0, 0.0, kUntouchedFault, true, 1.0},
        {2.0, 2000.0, kUntouchedFault, true, inf},
        {0.5, -2000.0, 2, true, inf},
        {2.0, -2000.0, 2, true, 0.0},
        {inf, 2.0, kUntouchedFault, true, inf},
    };
    for (const auto& c : cases) {
        double result = kUntouchedResult;
        std::uint8_t fault = kUntouchedFault;
        ELEVA(c.base, c.exponent, result, fault);
        EXPECT_EQ(fault, c.fault) << c.base << " ^ " << c.exponent;
        EXPECT_TRUE(SameDouble(result, c.writes_result ? c.result : kUntouchedResult)) << c.base << " ^ " << c.exponent;
    }
}

// A negative base with a not-a-number exponent is no fault either, although -2 with an ordinary
// nonzero exponent is.
TEST(Eleva, NotANumberGoesThroughTheComputationWithoutAFault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double arguments[][2] = {{nan, 2.0}, {nan, 0.5}, {2.0, nan}, {-2.0, nan}, {nan, nan}};
    for (const auto& a : arguments) {
        double result = kUntouchedResult;
        std::uint8_t fault = kUntouchedFault;
        ELEVA(a[0], a[1], result, fault);
        EXPECT_TRUE(std::isnan(result)) << a[0] << " ^ " << a[1];
        EXPECT_EQ(fault, kUntouchedFault) << a[0] << " ^ " << a[1];
    }
    // A zero base is the exception: it is reported before the exponent matters, so the result
    // stays unwritten even here.
    double result = kUntouchedResult;
    std::uint8_t fault = 0;
    ELEVA(0.0, nan, result, fault);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(result, kUntouchedResult);
}

// Bit patterns are used because a not-a-number's sign and payload can't be written as an ordinary
// literal, and == never holds between two of them.
struct SpecialPowerCase {
    std::uint64_t base;
    std::uint64_t exponent;
    std::uint64_t result;
};

// Infinite and not-a-number arguments go through the extended arithmetic: an invalid step
// (0 times infinity) gives the negative "indefinite" not-a-number, and of two not-a-numbers
// the one with the larger payload comes through. The same bits on every machine.
TEST(Eleva, InfinityAndNotANumberGiveTheSameBitsEverywhere) {
    // Infinity to the power 0 and 1 to the power infinity give not-a-number here, whereas std::pow
    // returns 1 for both. With equal payloads the positive one comes through. The inputs are all
    // quiet not-a-numbers, so passing them along doesn't alter their bits.
    const SpecialPowerCase cases[] = {
        {0x7ff0000000000000, 0x0000000000000000, 0xfff8000000000000}, // inf ^ 0
        {0x7ff0000000000000, 0x4000000000000000, 0x7ff0000000000000}, // inf ^ 2
        {0x7ff0000000000000, 0xc000000000000000, 0x0000000000000000}, // inf ^ -2
        {0x3ff0000000000000, 0x7ff0000000000000, 0xfff8000000000000}, // 1 ^ inf
        {0x3fe0000000000000, 0x7ff0000000000000, 0x0000000000000000}, // 0.5 ^ inf
        {0x7ff8000000012345, 0x4000000000000000, 0x7ff8000000012345}, // nan ^ 2
        {0xfff8000000054321, 0x4000000000000000, 0xfff8000000054321}, // -nan ^ 2
        {0x4000000000000000, 0x7ff8000000012345, 0x7ff8000000012345}, // 2 ^ nan
        {0xc000000000000000, 0xfff8000000054321, 0xfff8000000054321}, // -2 ^ -nan
        {0x7ff8000000012345, 0xfff8000000054321, 0xfff8000000054321}, // nan ^ -nan, larger payload
        {0xfff8000000054321, 0x7ff8000000012345, 0xfff8000000054321}, // -nan ^ nan, larger payload
        {0xfff8000000000000, 0x7ff8000000000000, 0x7ff8000000000000}, // -nan ^ nan, equal payloads
        {0x7ff0000000000000, 0xfff8000000054321, 0xfff8000000054321}, // inf ^ -nan
    };
    for (const auto& c : cases) {
        const double base = std::bit_cast<double>(c.base), exponent = std::bit_cast<double>(c.exponent);
        double result = kUntouchedResult;
        std::uint8_t fault = 0;
        ELEVA(base, exponent, result, fault);
        EXPECT_TRUE(SameDouble(result, std::bit_cast<double>(c.result))) << base << " ^ " << exponent;
    }
}

} // namespace
