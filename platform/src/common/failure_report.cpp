// The failure report's text: table-driven status messages.
#include "failure_report.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kExceptionLine = "An unhandled exception occurred at 0x00000000 :\n";
constexpr std::string_view kAddressLine = "  $00000000\n";
constexpr std::string_view kUnknownError = "Unknown Run-Time error : ";
constexpr std::size_t kCodeDigits = 3;

struct StatusMessage {
    std::uint16_t status;
    std::string_view message;
};

// The size must match the rows: an extra row fails to compile, while a missing one leaves a zeroed
// entry that gives status 0 an empty message.
constexpr std::array<StatusMessage, 12> kStatusMessages = {{
    {1, "Out of memory"},
    {2, "File not found"},
    {3, "Invalid filename"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid file handle"},
    {100, "Read past end of file"},
    {101, "Disk Full"},
    {102, "File not assigned"},
    {103, "File not open"},
    {105, "File not open for output"},
    {106, "Invalid input"},
}};

} // namespace

// Scans the table from the top; a status without a row, such as 104, falls through to the numbered
// text.
std::string status_message(std::uint16_t status) {
    for (const StatusMessage& row : kStatusMessages) {
        if (row.status == status) {
            return std::string(row.message);
        }
    }
    std::string code = std::to_string(status);
    // Pads to a minimum width only: 7 becomes "007", 152 stays as it is and 65535 keeps its five
    // digits.
    if (code.size() < kCodeDigits) {
        code.insert(0, kCodeDigits - code.size(), '0');
    }
    return std::string(kUnknownError) + code;
}

std::string failure_report_text(std::uint16_t status) {
    std::string report(kExceptionLine);
    report += status_message(status);
    // Table messages carry no line end, unlike the two constant lines.
    report += '\n';
    report += kAddressLine;
    report += '\n';
    return report;
}

} // namespace platform
