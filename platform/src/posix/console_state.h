// The console as the other parts of the POSIX layer see it.
#ifndef PLATFORM_POSIX_CONSOLE_STATE_H
#define PLATFORM_POSIX_CONSOLE_STATE_H

namespace platform {

// Binds the console on first use: opens the terminal (raw mode), learns the window's size and
// where the cursor stands. True when there is a terminal. Without one the console lives in
// its model alone, 80 columns by 25 rows with the cursor at column 1, row 1: writes move the
// cursor and send nothing, and the process goes on.
bool ensure_console();

// ensure_console for the command's start-up: no terminal is "No way to get the console
// handle" on standard error and exit code 1.
void require_console();

// Another writer (the screen layer) moved the terminal's cursor: the next console write
// places it again before writing.
void console_forget_terminal_cursor();

} // namespace platform

#endif
