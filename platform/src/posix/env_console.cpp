// Whether the process has a console: on POSIX, a controlling terminal to open.
#include <platform/env.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool CONSOLE_PRESENT() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

} // namespace platform
