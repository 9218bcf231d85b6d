/* The floor for a one-line zeltro run: open the terminal, switch it to raw mode, hand one
 * line (mark, CR, LF) to the printer, write one line on the terminal, put the terminal back.
 *   raw_line PRINTER-PATH */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    static const char line[3] = {'.', '\r', '\n'};
    static const char done[] = "fatto.\r\n";
    struct termios saved;
    struct termios raw;
    if (argc != 2) return 2;
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0 || tcgetattr(tty, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    if (tcsetattr(tty, TCSANOW, &raw) != 0) return 1;
    const int printer = open(argv[1], O_WRONLY | O_CLOEXEC);
    int status = printer < 0 || write(printer, line, sizeof line) != (ssize_t)sizeof line;
    status |= write(tty, done, sizeof done - 1) != (ssize_t)(sizeof done - 1);
    status |= printer >= 0 && close(printer) != 0;
    status |= tcsetattr(tty, TCSANOW, &saved) != 0;
    return status;
}
