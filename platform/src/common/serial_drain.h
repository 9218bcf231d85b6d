// The end of a run on a serial line, the same on every system: the bytes handed over count
// once the line's output queue has sent them, so the end waits until the queue is empty, for
// as long as it keeps draining and at most the limit after it last shrank. A line that
// closes with bytes still queued would wait for them on its own, up to the driver's closing
// time, and then throw them away all the same.
#ifndef PLATFORM_COMMON_SERIAL_DRAIN_H
#define PLATFORM_COMMON_SERIAL_DRAIN_H

#include "printer_kind.h"

#include <algorithm>
#include <string>

namespace platform {

// Waits until `queued()` (the bytes in the output queue, negative when the line cannot
// tell) reads 0; `pause()` waits a moment between looks. The limit is what is left until
// `deadline` now, and counts anew whenever the queue shrinks. Returns what the queue held
// last: 0 when it emptied, negative when the line could not tell, more when time ran out.
template <typename Queued, typename Pause>
long drain_serial_queue(Deadline deadline, Queued queued, Pause pause) {
    const Deadline limit = (std::max<Deadline>)(deadline - printer_now_ms(), 0);
    long before = -1;
    for (;;) {
        const long in_queue = queued();
        if (in_queue <= 0) return in_queue;
        if (before >= 0 && in_queue < before) deadline = printer_now_ms() + limit;
        before = in_queue;
        if (printer_now_ms() >= deadline) return in_queue;
        pause();
    }
}

// The reason in words when the queue still held `bytes` at the end, which were discarded.
inline std::string undrained_reason(long bytes) {
    return "the line did not pass on the last " + std::to_string(bytes) +
           " bytes within the time allowed; they were discarded";
}

} // namespace platform

#endif
