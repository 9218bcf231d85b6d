// The printer channel's limits for the test build of zeltro.exe, linked in place of the real
// ones: $ZELTRO_TEST_STALL_MS and $ZELTRO_TEST_CONNECT_MS, so that the tests of a stuck
// printer take a fraction of a second.
#include "win32/printer_settings.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr int kTestLimitMs = 500;

int milliseconds_from(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? std::atoi(value) : kTestLimitMs;
}

} // namespace

int printer_stall_limit_ms() { return milliseconds_from("ZELTRO_TEST_STALL_MS"); }

int printer_connect_limit_ms() { return milliseconds_from("ZELTRO_TEST_CONNECT_MS"); }

} // namespace platform
