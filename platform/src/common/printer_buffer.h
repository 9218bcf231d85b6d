// The 256-byte buffer in which the lines for a printer file collect, the same on every
// system. A line goes in whole or not at all, and bytes the file does not take (a full disk,
// a size limit) move to the front and go out first at the next hand-over: nothing a line
// was counted for is ever dropped. The system's file write is passed in as
// write_prefix(bytes, size), which returns how many of the bytes the file took.
#ifndef PLATFORM_COMMON_PRINTER_BUFFER_H
#define PLATFORM_COMMON_PRINTER_BUFFER_H

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

struct PrinterBuffer {
    static constexpr std::size_t kSize = 256;
    char bytes[kSize] = {};
    // volatile: a signal handler may hand the bytes over while the process ends.
    volatile std::size_t count = 0;
};

// Hands the buffer to the file. True when the buffer is empty afterwards.
template <typename WritePrefix>
bool hand_over(PrinterBuffer& buffer, WritePrefix&& write_prefix) {
    const std::size_t held = buffer.count;
    const std::size_t count = (std::min)(held, PrinterBuffer::kSize); // never more, as the optimiser must know
    const std::size_t taken = write_prefix(buffer.bytes, count);
    buffer.count = 0; // a signal arriving during the move hands over nothing rather than a mix
    std::memmove(buffer.bytes, buffer.bytes + taken, count - taken);
    buffer.count = count - taken;
    return taken == count;
}

// Puts a line into the buffer, handing the buffer over each time it is full. When the file
// takes none of a full buffer, the bytes of the line already put in are taken back and the
// line is refused (false), so that feeding it again after a Retry puts it in once. Those
// bytes are still there to take back, because a line is shorter than the buffer: the file
// takes bytes from the front, and had it taken any of the line's, the buffer would have room.
template <typename WritePrefix>
bool put_line(PrinterBuffer& buffer, const char* line, std::size_t size, WritePrefix&& write_prefix) {
    for (std::size_t i = 0; i < size; ++i) {
        if (buffer.count == PrinterBuffer::kSize) {
            hand_over(buffer, write_prefix);
            if (buffer.count == PrinterBuffer::kSize) {
                buffer.count = buffer.count - i;
                return false;
            }
        }
        buffer.bytes[buffer.count] = line[i];
        buffer.count = buffer.count + 1;
    }
    return true;
}

} // namespace platform

#endif
