// The 50,000 power arguments of the sweep tests, drawn by a fixed generator (splitmix64)
// that tests/numbers/gen_expected.py repeats step for step to compute the expected results
// in power_sweep.inc. Four kinds take turns: any normal base with a power from e^-760 to
// e^760 (so overflow and double subnormals too), a base near 1 with a large exponent, a
// whole base 2 to 16 with a whole, half or quarter exponent, and any base, subnormals
// included, with a small exponent.
#ifndef NUVEL32_TESTS_NUMBERS_POWER_SWEEP_H
#define NUVEL32_TESTS_NUMBERS_POWER_SWEEP_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace power_sweep {

constexpr int kCount = 50000;
constexpr std::uint64_t kSeed = 0x5EED0F0E1E7A;

struct Arguments {
    double base;
    double exponent;
};

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t start) : state_(start) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A double in [-1, 1) with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-52 - 1.0; }

private:
    std::uint64_t state_;
};

inline std::vector<Arguments> arguments() {
    constexpr std::uint64_t kFractionMask = (1ULL << 52) - 1;
    SplitMix64 random(kSeed);
    std::vector<Arguments> all;
    all.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        Arguments a{};
        switch (i % 4) {
        case 0: {
            const std::uint64_t biased = 1 + random.next() % 2046;
            a.base = std::bit_cast<double>((biased << 52) | (random.next() & kFractionMask));
            a.exponent = random.unit() * 1100.0 / static_cast<double>(std::abs(static_cast<int>(biased) - 1023) + 1);
            break;
        }
        case 1: {
            a.base = 1.0 + random.unit() * std::ldexp(1.0, -static_cast<int>(1 + random.next() % 40));
            a.exponent = random.unit() * std::ldexp(1.0, static_cast<int>(random.next() % 24));
            break;
        }
        case 2: {
            a.base = static_cast<double>(2 + random.next() % 15);
            a.exponent = static_cast<double>(static_cast<std::int64_t>(random.next() % 4401) - 2200) / 4.0;
            break;
        }
        default: {
            a.base = std::bit_cast<double>(random.next() & ((0x7FFULL << 52) - 1));
            if (a.base == 0.0) a.base = 1.0;
            a.exponent = random.unit() * 1.5;
            break;
        }
        }
        all.push_back(a);
    }
    return all;
}

} // namespace power_sweep

#endif
