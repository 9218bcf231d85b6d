/* The floor for the zeltro feeding loop: one write() per line of the same three bytes
 * (mark, CR, LF) into a file, nothing else.
 *   write_loop LINES PATH */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    static const char line[3] = {'.', '\r', '\n'};
    if (argc != 3) return 2;
    const long lines = atol(argv[1]);
    const int fd = open(argv[2], O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    for (long i = 0; i < lines; ++i) {
        if (write(fd, line, sizeof line) != (ssize_t)sizeof line) return 1;
    }
    return close(fd) == 0 ? 0 : 1;
}
