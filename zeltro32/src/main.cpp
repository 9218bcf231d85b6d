// The zeltro command: start-up, the command over its arguments, the exit sequence.
#include <platform/process.h>

#include "zeltro.h"

int main(int argc, char* argv[]) {
    platform::START_UP();
    zeltro::ZELTRO(argc - 1, argv + 1); // each argument is cut to 255 characters inside
    platform::END_PROCESS(0);
}
