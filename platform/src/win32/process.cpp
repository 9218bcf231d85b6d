// The process's hooks (common/process_front.h) on Windows: the real standard output and
// error; the console needs no restoring.
#include "console_state.h"

#include "common/process_front.h"

#include <windows.h>

namespace platform {

void process_write_standard(StandardChannel channel, std::string_view bytes) {
    DWORD written = 0;
    if (!bytes.empty()) {
        WriteFile(GetStdHandle(channel == StandardChannel::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), bytes.data(),
                  static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

void process_restore_console() {}

void process_after_printer_close() {}

bool process_console_open() { return console_available(); }

} // namespace platform
