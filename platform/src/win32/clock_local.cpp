// The local time of day from the system clock.
#include <platform/clock.h>

#include <windows.h>

namespace platform {

namespace {
constexpr WORD kMillisecondsPerHundredth = 10;
}

void TIME_OF_DAY(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    hour = now.wHour;
    minute = now.wMinute;
    second = now.wSecond;
    hundredths = static_cast<std::uint16_t>(now.wMilliseconds / kMillisecondsPerHundredth);
}

} // namespace platform
