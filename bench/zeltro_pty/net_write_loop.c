/* The floor for a counted feed to a network printer: one write() per line of the same three
 * bytes (mark, CR, LF) on a plain TCP connection, then the end of the stream and a wait for
 * the reader's close.
 *   net_write_loop LINES PORT [nodelay]   (to 127.0.0.1:PORT; "nodelay" sets TCP_NODELAY) */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    static const char line[3] = {'.', '\r', '\n'};
    if (argc < 3) return 2;
    const long lines = atol(argv[1]);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    if (argc > 3 && strcmp(argv[3], "nodelay") == 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)atoi(argv[2]));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (const struct sockaddr*)&address, sizeof address) != 0) return 1;
    for (long i = 0; i < lines; ++i) {
        if (write(fd, line, sizeof line) != (ssize_t)sizeof line) return 1;
    }
    shutdown(fd, SHUT_WR);
    char scrap[256];
    while (read(fd, scrap, sizeof scrap) > 0) {}
    return close(fd) == 0 ? 0 : 1;
}
