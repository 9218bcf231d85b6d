// Keyboard and timing routines of the library.
#include <nuvel32/keyboard.h>

#include <platform/clock.h>
#include <platform/console.h>

namespace nuvel32 {

namespace {

constexpr std::int64_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// Hundredths from reading `from` to reading `to` of the time of day, going forward
// through midnight when `to` is the smaller.
std::int64_t forward_distance(std::int32_t from, std::int32_t to) {
    std::int64_t d = (std::int64_t{to} - from) % kHundredthsPerDay;
    return d < 0 ? d + kHundredthsPerDay : d;
}

} // namespace

std::int32_t TIME100() {
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    platform::TIME_OF_DAY(hour, minute, second, hundredths);
    return ((hour * 3600 + minute * 60) + second) * 100 + hundredths;
}

// The distances are summed reading by reading, so waits of a day or more end as well.
void DELAY2(std::int32_t waiting_time) {
    std::int32_t previous = TIME100();
    std::int64_t elapsed = 0;
    do {
        std::int32_t now = TIME100();
        elapsed += forward_distance(previous, now);
        previous = now;
    } while (elapsed <= waiting_time);
}

void TAST_VUOTA() {
    while (platform::KEY_WAITING()) platform::NEXT_KEY();
}

void KEYSPEED(std::uint8_t, std::uint8_t) {}

void CLICK(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) { first = second = third = 0; }

void RILASCIO(std::uint8_t& first, std::uint8_t& second, std::uint8_t& third) { first = second = third = 0; }

std::uint8_t TASTI_SPECIALI() { return 0; }
bool SHIFT() { return false; }
bool ALT() { return false; }
bool CTRL() { return false; }

} // namespace nuvel32
