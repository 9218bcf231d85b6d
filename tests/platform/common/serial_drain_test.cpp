// The end's wait on a serial line: it goes on while the output queue drains, however long
// that takes in all, and gives up once the queue has not moved for the limit.
#include "common/serial_drain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr int kLimitMs = 200;
constexpr auto kPause = std::chrono::milliseconds(5);

// Plays the queue's readings in order, the last one for ever.
struct PlayedQueue {
    std::vector<long> readings;
    std::size_t next = 0;
    long operator()() { return readings[std::min(next++, readings.size() - 1)]; }
};

void pause() { std::this_thread::sleep_for(kPause); }

TEST(SerialDrain, WaitsWhileTheQueueDrainsAndGivesUpWhenItStops) {
    // Draining by one byte a look: 100 looks take longer than the limit, and it empties.
    PlayedQueue draining;
    for (long bytes = 100; bytes >= 0; --bytes) draining.readings.push_back(bytes);
    EXPECT_EQ(drain_serial_queue(printer_now_ms() + kLimitMs, std::ref(draining), pause), 0);
    EXPECT_EQ(draining.next, draining.readings.size());

    // Stuck (XOFF, a busy line): what it holds is left once the limit has passed.
    PlayedQueue stuck{{12, 12}};
    const Deadline start = printer_now_ms();
    EXPECT_EQ(drain_serial_queue(start + kLimitMs, std::ref(stuck), pause), 12);
    EXPECT_GE(printer_now_ms() - start, kLimitMs);

    // Drains for a while, then stops: the limit counts from the last shrink.
    PlayedQueue stalls{{30, 20, 10, 5, 5}};
    EXPECT_EQ(drain_serial_queue(printer_now_ms() + kLimitMs, std::ref(stalls), pause), 5);

    // Empty at once, or a line that cannot tell (hung up): no wait.
    PlayedQueue empty{{0}};
    EXPECT_EQ(drain_serial_queue(printer_now_ms() + kLimitMs, std::ref(empty), pause), 0);
    PlayedQueue gone{{7, -1}};
    EXPECT_EQ(drain_serial_queue(printer_now_ms() + kLimitMs, std::ref(gone), pause), -1);
}

} // namespace
} // namespace platform
