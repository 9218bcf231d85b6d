// The host's program: a call into the library, one that reaches the platform layer (so it
// links), and a word from the host's own "platform" library.
#include <nuvel32/nuvel32.h>

#include <cstdio>

const char* host_platform_name();

int main() {
    using namespace nuvel32;
    ShortString head, tail;
    TESTA_CODA("12/C65/I", "/", head, tail);
    std::printf("%.*s %s %s\n", static_cast<int>(head.size()), head.data(), ISDIR("C:\\") ? "root" : "no root",
                host_platform_name());
    return 0;
}
