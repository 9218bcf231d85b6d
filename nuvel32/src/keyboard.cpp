// Keyboard and timing routines of the library.
#include <nuvel32/keyboard.h>

#include <platform/clock.h>
#include <platform/keys.h>

namespace nuvel32 {

namespace {

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;
constexpr std::int32_t kHalfDay = kHundredthsPerDay / 2;

// Hundredths from reading `from` to reading `to` of the time of day, taken modulo one day,
// so that a reading past midnight counts forward from one before it.
std::int32_t distance(std::int32_t from, std::int32_t to) {
    std::int32_t d = (to - from) % kHundredthsPerDay;
    return d < 0 ? d + kHundredthsPerDay : d;
}

// Polls the clock until a reading lies more than n hundredths past the first one.
void wait_past(std::int32_t n) {
    const std::int32_t start = TIME100();
    while (distance(start, TIME100()) <= n) {}
}

} // namespace

std::int32_t TIME100() noexcept {
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    platform::TIME_OF_DAY(hour, minute, second, hundredths);
    return ((hour * 3600 + minute * 60) + second) * 100 + hundredths;
}

// A distance modulo one day stays below a day, and one near it may be passed over, so a
// wait of more than half a day is waited in half-day pieces.
void DELAY2(std::int32_t waiting_time) noexcept {
    while (waiting_time > kHalfDay) {
        wait_past(kHalfDay);
        waiting_time -= kHalfDay;
    }
    wait_past(waiting_time);
}

bool KEY_WAITING() { return platform::KEY_WAITING(); }

char NEXT_KEY() { return platform::NEXT_KEY(); }

void TAST_VUOTA() {
    while (platform::KEY_WAITING()) platform::NEXT_KEY();
}

void KEYSPEED(std::uint8_t, std::uint8_t) noexcept {}

void CLICK(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) noexcept { first = second = third = 0; }

void RILASCIO(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) noexcept { first = second = third = 0; }

Byte TASTI_SPECIALI() noexcept { return 0; }
bool SHIFT() noexcept { return false; }
bool ALT() noexcept { return false; }
bool(CTRL)() noexcept { return false; }

} // namespace nuvel32
