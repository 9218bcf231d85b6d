// Time of day, the busy wait on it, discarding waiting keys, and the keyboard-state stubs.
#include <nuvel32/keyboard.h>

#include <fake/clock_fake.h>
#include <fake/console_fake.h>
#include <platform/keys.h>

#include <gtest/gtest.h>

using namespace nuvel32;

namespace {

constexpr std::uint32_t kDay = 8640000;

class Clock : public ::testing::Test {
protected:
    void SetUp() override { fake::set_clock_step(0); }
    void TearDown() override { fake::set_clock_step(0); }
};

TEST_F(Clock, Time100CountsHundredthsSinceMidnight) {
    struct Case {
        std::uint16_t h, m, s, hs;
        std::int32_t expected;
    };
    const Case cases[] = {
        {13, 45, 30, 27, 4953027}, {0, 0, 0, 0, 0},        {23, 59, 59, 99, 8639999},
        {0, 0, 1, 0, 100},         {12, 0, 0, 0, 4320000}, {0, 1, 0, 5, 6005},
    };
    for (const auto& c : cases) {
        fake::set_time(c.h, c.m, c.s, c.hs);
        EXPECT_EQ(TIME100(), c.expected) << c.h << ":" << c.m << ":" << c.s << "." << c.hs;
        EXPECT_EQ(fake::clock_readings(), 1u);
    }
}

// Each case starts the clock at a time, lets it move on by `step` hundredths per reading,
// waits, and checks how many readings the wait took and where the clock stands after it.
TEST_F(Clock, Delay2WaitsUntilTheClockMovedOnByMoreThanAsked) {
    struct Case {
        const char* what;
        std::uint16_t h, m, s, hs;
        std::uint32_t step;
        std::int32_t wait;
        std::size_t readings;
    };
    const Case cases[] = {
        {"one second", 12, 0, 0, 0, 1, 100, 102},
        {"zero: the next change", 12, 0, 0, 0, 1, 0, 2},
        {"negative: one reading after the first", 12, 0, 0, 0, 0, -5, 2},
        {"coarse clock", 12, 0, 0, 0, 7, 100, 16},
        {"across midnight: all of the five seconds", 23, 59, 58, 0, 1, 500, 502},
        {"started at midnight", 0, 0, 0, 0, 1, 300, 302},
        {"ending exactly at midnight", 23, 59, 59, 0, 1, 99, 101},
        {"clock set forward past the wait", 12, 0, 0, 0, 20000, 1000, 2},
        {"clock set back", 12, 0, 0, 0, kDay - 100, 1000, 2},
        {"a day less one hundredth: half-day pieces", 23, 0, 0, 0, 1000, 8639999, 8643},
        {"longer than a day", 23, 0, 0, 0, 1000, 8640050, 8646},
    };
    for (const auto& c : cases) {
        fake::set_time(c.h, c.m, c.s, c.hs);
        fake::set_clock_step(c.step);
        std::uint32_t start = fake::clock_now();
        DELAY2(c.wait);
        EXPECT_EQ(fake::clock_readings(), c.readings) << c.what;
        EXPECT_EQ(fake::clock_now(), (start + c.readings * std::uint64_t{c.step}) % kDay) << c.what;
    }
}

// The clock runs on by one hundredth per reading and is set once during a wait of 500: the
// wait measures from its first reading, so a small change only moves its end, while a
// change by more than what is left (forward) or past the start (back) ends it at once.
TEST_F(Clock, Delay2MeasuresFromItsFirstReadingWhenTheClockIsSet) {
    struct Case {
        const char* what;
        std::size_t after_reading;
        std::int32_t change;
        std::size_t readings;
    };
    const Case cases[] = {
        {"set back a little: the wait runs longer", 201, -100, 602},
        {"set back to the start", 201, -200, 702},
        {"set back past the start", 101, -300, 102},
        {"set forward a little: the wait ends earlier", 101, 200, 302},
        {"set forward past the end", 101, 450, 102},
    };
    for (const auto& c : cases) {
        fake::set_time(12, 0, 0, 0);
        fake::set_clock_step(1);
        fake::set_clock_after(c.after_reading, c.change);
        DELAY2(500);
        EXPECT_EQ(fake::clock_readings(), c.readings) << c.what;
    }
}

TEST(Keys, TastVuotaDiscardsEveryWaitingKey) {
    fake::reset();
    fake::push_keys("ab\r");
    fake::push_extended(59); // F1: two codes
    TAST_VUOTA();
    EXPECT_FALSE(platform::KEY_WAITING());
    EXPECT_EQ(fake::keys_left(), 0u);

    TAST_VUOTA(); // nothing waiting: returns at once, reading no key
    EXPECT_EQ(fake::keys_left(), 0u);

    fake::push_keys_after_printer_lines(1, "x"); // not yet waiting
    TAST_VUOTA();
    EXPECT_EQ(fake::keys_left(), 1u);
}

TEST(Keys, KeyboardStateRoutinesGiveZero) {
    std::uint8_t a = 1, b = 2, c = 255;
    CLICK(a, b, c);
    EXPECT_EQ(a + b + c, 0);
    a = 7, b = 8, c = 9;
    RILASCIO(a, b, c);
    EXPECT_EQ(a + b + c, 0);
    KEYSPEED(31, 3);
    EXPECT_EQ(TASTI_SPECIALI(), 0);
    EXPECT_FALSE(SHIFT());
    EXPECT_FALSE(ALT());
    EXPECT_FALSE(CTRL());
}

} // namespace
