// The report with which the process ends on an I/O error it cannot go on from.
#ifndef PLATFORM_COMMON_FAILURE_REPORT_H
#define PLATFORM_COMMON_FAILURE_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The message line for an I/O status ("File not found", "Unknown Run-Time error : 152").
std::string status_message(std::uint16_t status);

// The whole report: the exception line, the message, the address line and an empty line.
std::string failure_report_text(std::uint16_t status);

// The exit code of a process ended by the report.
constexpr int kFailureExitCode = 217;

// Hands buffered printer bytes over, puts the console back, writes the report on standard
// output and ends the process with kFailureExitCode; a note, when not empty, follows on
// standard error. Each OS folder's process.cpp has it.
[[noreturn]] void fail_with_report(std::uint16_t status, std::string_view note = {});

} // namespace platform

#endif
