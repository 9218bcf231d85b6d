// The local time of day from the wall clock.
#include <platform/clock.h>

#include <ctime>

namespace platform {

namespace {
constexpr long kNanosecondsPerHundredth = 10'000'000;
}

void TIME_OF_DAY(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    hour = static_cast<std::uint16_t>(local.tm_hour);
    minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second reads as the last second of its minute.
    second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    hundredths = static_cast<std::uint16_t>(now.tv_nsec / kNanosecondsPerHundredth);
}

} // namespace platform
