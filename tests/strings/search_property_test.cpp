// The search, count and replace routines against straightforward references that try every
// position, over many random texts from a small alphabet holding "?" (fixed start value, so a
// failure repeats).
#include <nuvel32/strings.h>

#include <gtest/gtest.h>

#include "string_reference.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace nuvel32;

namespace {

constexpr int kRounds = 20000;

ShortString ss(const std::string& text) { return ShortString(std::string_view(text)); }

using namespace reference;

// ---- random inputs ---------------------------------------------------------------------

// Draws from the engine's raw output only, so the sequence is the same with every
// standard library.
class Draw {
public:
    explicit Draw(std::uint32_t start) : engine_(start) {}

    int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }

    std::string text(int max_length) {
        static constexpr char kAlphabet[] = {'a', 'b', '?'};
        std::string result(static_cast<std::size_t>(below(max_length + 1)), ' ');
        for (char& c : result) c = kAlphabet[below(3)];
        return result;
    }

    // Mostly short texts where matches crowd together; now and then one up to 255 long.
    std::string subject() { return text(below(8) == 0 ? static_cast<int>(kMaxText) : 12); }

    // Mostly small positions and limits; now and then any byte.
    int byte() { return below(4) == 0 ? below(256) : below(15); }

private:
    std::mt19937 engine_;
};

TEST(SearchProperty, EveryRoutineAgreesWithTheReference) {
    Draw draw(20261215);
    for (int round = 0; round < kRounds; ++round) {
        const std::string pattern = draw.text(4);
        const std::string text = draw.subject();
        const std::string replacement = draw.text(3);
        const int byte = draw.byte();
        const int n = draw.below(6);
        const auto b = static_cast<std::size_t>(byte);
        const ShortString p = ss(pattern), t = ss(text);

        SCOPED_TRACE("pattern \"" + pattern + "\", text \"" + text + "\", byte " + std::to_string(byte) + ", n " +
                     std::to_string(n) + ", replacement \"" + replacement + "\"");
        ASSERT_EQ(POSSTART(p, t, b), first_from(pattern, text, byte, literal_at));
        ASSERT_EQ(POSRL(p, t, b), ref_posrl(pattern, text, byte));
        ASSERT_EQ(POSJOLLY(p, t, b), first_from(pattern, text, byte, jolly_at));
        ASSERT_EQ(POSJOLLYRL(p, t, b), last_within(pattern, text, byte, jolly_at));
        ASSERT_EQ(CONTA(p, t, b, true), ref_conta(pattern, text, byte, true));
        ASSERT_EQ(CONTA(p, t, b, false), ref_conta(pattern, text, byte, false));
        const auto count = static_cast<std::size_t>(n);
        ASSERT_EQ(SOSTITUISCILR(count, p, ss(replacement), t).view(), ref_replace_lr(n, pattern, replacement, text));
        ASSERT_EQ(SOSTITUISCIRL(count, p, ss(replacement), t).view(), ref_replace_rl(n, pattern, replacement, text));
    }
}

} // namespace
