// Bit-for-bit comparison of doubles: the real-number routines promise every last bit.
#ifndef NUVEL32_TESTS_NUMBERS_SAME_DOUBLE_H
#define NUVEL32_TESTS_NUMBERS_SAME_DOUBLE_H

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

// Success when actual and wanted have the same bits (so -0.0 differs from 0.0, and a
// not-a-number matches only the same not-a-number); the message shows both as hex floats.
inline testing::AssertionResult SameDouble(double actual, double wanted) {
    if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(wanted))
        return testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "got %a, want %a", actual, wanted);
    return testing::AssertionFailure() << text;
}

#endif
