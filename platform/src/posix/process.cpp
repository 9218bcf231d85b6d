// The process's hooks (common/process_front.h) on POSIX systems: the terminal restored, a
// signal left to the main flow acted on, the real standard output and error.
#include "fd_write.h"
#include "terminal.h"

#include "common/process_front.h"

#include <unistd.h>

namespace platform {

void process_write_standard(StandardChannel channel, std::string_view bytes) {
    write_fully(channel == StandardChannel::output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

void process_restore_console() { terminal::restore(); }

void process_after_printer_close() { terminal::act_on_pending_signal(); }

bool process_console_open() { return terminal::is_open(); }

} // namespace platform
