// The printer channel's settings for the test build of zeltro, linked in place of the real
// ones: the default devices are looked for under $ZELTRO_TEST_DEVICES (lp0, then usb/lp0),
// and the stall and connect limits are $ZELTRO_TEST_STALL_MS and $ZELTRO_TEST_CONNECT_MS,
// so that the tests of a stuck printer take a fraction of a second; $ZELTRO_TEST_LIBCUPS names
// another file for libcups (one that does not exist stands for a machine without it).
#include "posix/printer_settings.h"

#include <array>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

constexpr int kTestLimitMs = 300;

std::string under_test_devices(const char* name) {
    const char* dir = std::getenv("ZELTRO_TEST_DEVICES");
    return std::string(dir != nullptr ? dir : "/nonexistent-test-devices") + name;
}

int milliseconds_from(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? std::atoi(value) : kTestLimitMs;
}

} // namespace

std::span<const char* const> default_printer_paths() {
    static const std::string lp0 = under_test_devices("/lp0");
    static const std::string usb_lp0 = under_test_devices("/usb/lp0");
    static const std::array<const char*, 2> paths = {lp0.c_str(), usb_lp0.c_str()};
    return paths;
}

int printer_stall_limit_ms() { return milliseconds_from("ZELTRO_TEST_STALL_MS"); }

int printer_connect_limit_ms() { return milliseconds_from("ZELTRO_TEST_CONNECT_MS"); }

const char* cups_library_file() {
    const char* file = std::getenv("ZELTRO_TEST_LIBCUPS");
    return file != nullptr && *file != '\0' ? file : "libcups.so.2";
}

} // namespace platform
