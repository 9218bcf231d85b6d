// The console as the other parts of the POSIX layer see it.
#ifndef PLATFORM_POSIX_CONSOLE_STATE_H
#define PLATFORM_POSIX_CONSOLE_STATE_H

namespace platform {

// Binds the console on first use: opens the terminal (raw mode), learns the window's size and
// where the cursor stands. No terminal: "No way to get the console handle" on standard error
// and exit code 1.
void ensure_console();

// Binds the console like ensure_console when there is a terminal; without one it answers
// false and leaves the process alone (a library program asking for keys without a terminal).
bool console_available();

// Another writer (the screen layer) moved the terminal's cursor: the next console write
// places it again before writing.
void console_forget_terminal_cursor();

} // namespace platform

#endif
