// The drawing programs' side of the handshake with the counting driver.
#ifndef BENCH_SCREEN_BYTES_SYNC_H
#define BENCH_SCREEN_BYTES_SYNC_H

#include <unistd.h>

namespace screen_bytes {

// Tells the driver where a counted draw begins or ends and waits until it has read
// everything the terminal received so far.
inline void mark(char marker) {
    if (::write(STDOUT_FILENO, &marker, 1) != 1) _exit(3);
    char ack = 0;
    if (::read(STDIN_FILENO, &ack, 1) != 1) _exit(3);
}

} // namespace screen_bytes

#endif
