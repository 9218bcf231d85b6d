// The console as the other parts of the Win32 layer see it.
#ifndef PLATFORM_WIN32_CONSOLE_STATE_H
#define PLATFORM_WIN32_CONSOLE_STATE_H

#include <windows.h>

namespace platform {

// Binds the console on first use: its screen buffer (standard output when that is a
// console, otherwise CONOUT$), its size, the cursor and the start-up attribute. True when
// there is a console. Without one the console lives in its model alone, 80 columns by 25
// rows, shows nothing, and the process goes on.
bool ensure_console();

// ensure_console for the command's start-up: no console is "No way to get the console
// handle" (or "No way to get console screen buffer info") on standard error and exit code 1.
void require_console();

// Binds the console like ensure_console when there is one; without one it answers false and
// leaves the process alone (a library program asking for keys without a console).
bool console_available();

// The bound console screen buffer (call ensure_console or console_available first).
HANDLE console_output();

// True when handle is a console handle (input or screen buffer).
bool is_console_handle(HANDLE handle);

// For a process that ends with the screen open: puts the console cursor at column 1 of the
// line below the picture last shown, once; does nothing when no screen is open. Safe from
// the console's control handler, which runs on a thread of its own.
void leave_screen_for_the_end();

} // namespace platform

#endif
