// A user of the installed library: cuts a text into options, then asks the file system (so
// the platform layer links too) whether the root is a directory.
#include <nuvel32/nuvel32.h>

#include <cstdio>

int main() {
    using namespace nuvel32;
    ShortString text("12/C65/I"), head, tail;
    while (!text.empty()) {
        TESTA_CODA(text, "/", head, tail);
        std::printf("[%.*s]", static_cast<int>(head.size()), head.data());
        text = tail;
    }
    std::printf("%s\n", ISDIR("C:\\") ? " root" : " no root");
    return 0;
}
