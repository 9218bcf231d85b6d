// The printer channel's limits: ten seconds for a stuck printer and for a network printer
// to answer.
#include "printer_settings.h"

namespace platform {

namespace {

constexpr int kStallLimitMs = 10000;
constexpr int kConnectLimitMs = 10000;

} // namespace

int printer_stall_limit_ms() { return kStallLimitMs; }

int printer_connect_limit_ms() { return kConnectLimitMs; }

} // namespace platform
