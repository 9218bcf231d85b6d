// The in-memory clock of the test platform: a settable time of day that can move on by
// itself at every reading, so busy waits on it end.
#ifndef FAKE_CLOCK_FAKE_H
#define FAKE_CLOCK_FAKE_H

#include <cstddef>
#include <cstdint>

namespace fake {

// Sets the time of day (each field in its range: hour 0..23 and so on) and clears the
// reading count. The step stays as it was.
void set_time(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths);
// Hundredths the clock moves on after every reading (0: it stands still), wrapping at
// midnight.
void set_clock_step(std::uint32_t hundredths);
// Sets the clock once, as an operator would: after the given reading (counted from the
// last set_time) it moves by `hundredths` on top of its step, back when negative, wrapping
// at midnight. A later call replaces an earlier one; set_time drops it.
void set_clock_after(std::size_t reading, std::int32_t hundredths);
// TIME_OF_DAY calls since the last set_time.
std::size_t clock_readings();
// The time of day the next reading will give, in hundredths since midnight.
std::uint32_t clock_now();

} // namespace fake

#endif
