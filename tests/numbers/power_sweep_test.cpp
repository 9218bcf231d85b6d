// ELEVA over 50,000 arguments against results computed independently with mpmath
// (power_sweep.inc): the low four bits of every result, so a mismatch names its argument,
// and a digest of every bit of all of them.
#include <nuvel32/numbers.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "power_sweep.h"
#include "power_sweep.inc"

using namespace nuvel32;

namespace {

TEST(Eleva, MatchesTheExtendedPrecisionComputationOverTheSweep) {
    const auto arguments = power_sweep::arguments();
    ASSERT_EQ(arguments.size(), static_cast<std::size_t>(expected::kPowerSweepCount));
    ASSERT_EQ(sizeof expected::kPowerSweepLowBits, arguments.size() + 1);

    constexpr int kShown = 10;
    int mismatches = 0;
    std::string shown;
    std::uint64_t digest = 0xCBF29CE484222325ULL; // FNV-1a over the little-endian bytes
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& a = arguments[i];
        double result = 0.0;
        std::uint8_t fault = 0;
        ELEVA(a.base, a.exponent, result, fault);
        const auto bits = std::bit_cast<std::uint64_t>(result);
        for (int byte = 0; byte < 8; ++byte) digest = (digest ^ ((bits >> (8 * byte)) & 0xFF)) * 0x100000001B3ULL;
        const int wanted = std::stoi(std::string(1, expected::kPowerSweepLowBits[i]), nullptr, 16);
        if (static_cast<int>(bits & 0xF) != wanted && ++mismatches <= kShown) {
            char line[160];
            std::snprintf(line, sizeof line, "  #%zu: %a ^ %a gave %a, low bits %x wanted\n", i, a.base, a.exponent,
                          result, wanted);
            shown += line;
        }
    }
    EXPECT_EQ(mismatches, 0) << "results whose last bits differ (first " << kShown << "):\n" << shown;
    EXPECT_EQ(digest, expected::kPowerSweepDigest) << "the results differ from the expected ones";
}

} // namespace
