// The clock of the platform layer: local time of day.
#ifndef PLATFORM_CLOCK_H
#define PLATFORM_CLOCK_H

#include <cstdint>

namespace platform {

// The local time of day: hour 0..23, minute 0..59, second 0..59 and hundredths 0..99
// (the milliseconds divided by 10, the remainder dropped).
void TIME_OF_DAY(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);

} // namespace platform

#endif
