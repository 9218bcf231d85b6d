// In-memory clock for the unit tests (see clock_fake.h).
#include <fake/clock_fake.h>

#include <platform/clock.h>

namespace fake {

namespace {

// Keeps a time of day as one count of hundredths that moves only when it is set or read. Tests
// prepare it through the fake functions, then TIME_OF_DAY splits the count into fields and
// advances it for the next reading. Both sides share one static Clock, so a step lasts from test
// to test until it is set again.
constexpr std::uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;

struct Clock {
    std::uint32_t now = 0; // hundredths since midnight
    std::uint32_t step = 0;
    std::size_t readings = 0;
    std::size_t jump_after = 0; // 0: no jump pending
    std::int64_t jump = 0;
};

Clock& clock() {
    static Clock c;
    return c;
}

} // namespace

void set_time(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths) {
    clock().now = ((hour * 60u + minute) * 60u + second) * 100u + hundredths;
    clock().readings = 0;
    clock().jump_after = 0;
}

void set_clock_step(std::uint32_t hundredths) { clock().step = hundredths; }

void set_clock_after(std::size_t reading, std::int32_t hundredths) {
    clock().jump_after = reading;
    clock().jump = hundredths;
}

std::size_t clock_readings() { return clock().readings; }

std::uint32_t clock_now() { return clock().now; }

} // namespace fake

namespace platform {

void TIME_OF_DAY(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
    auto& c = fake::clock();
    std::uint32_t t = c.now;
    hundredths = static_cast<std::uint16_t>(t % 100);
    second = static_cast<std::uint16_t>(t / 100 % 60);
    minute = static_cast<std::uint16_t>(t / 6000 % 60);
    hour = static_cast<std::uint16_t>(t / 360000);
    ++c.readings;
    std::int64_t next = std::int64_t{t} + c.step;
    // The current reading is already counted here, so a jump_after of 1 acts once the first
    // reading has been given out.
    if (c.jump_after != 0 && c.readings == c.jump_after) next += c.jump;
    next %= fake::kHundredthsPerDay;
    // The remainder keeps the sign of next: from 10, with step 0 and a jump of -30, it is -20,
    // which becomes 8639980.
    c.now = static_cast<std::uint32_t>(next < 0 ? next + fake::kHundredthsPerDay : next);
}

} // namespace platform
