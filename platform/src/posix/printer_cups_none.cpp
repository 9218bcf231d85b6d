// CUPS queues in a build without libcups: the form is known, but not available.
#include "printer_cups.h"

namespace platform {

namespace {

constexpr std::uint16_t kNotAvailable = 3;
constexpr std::uint16_t kWriteFailed = 101;

} // namespace

std::uint16_t cups_job_open(const std::string& /*queue*/, int /*limit_ms*/, std::string& reason) {
    reason = "this zeltro was built without CUPS support (libcups)";
    return kNotAvailable;
}

bool cups_job_write(const char* /*data*/, std::size_t /*size*/) { return false; }

std::uint16_t cups_job_close() { return kWriteFailed; }

} // namespace platform
