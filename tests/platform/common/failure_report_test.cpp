// The failure report's text for the status codes.
#include "common/failure_report.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Statuses without a text of their own share one fallback, which pads the number with zeros to
// three digits: 7 gives 007 and 42 gives 042, while 1000 keeps its four. 104 takes the fallback
// although its neighbours 103 and 105 have texts, so the known codes do not form an unbroken
// range.
TEST(FailureReport, MessagesOfTheStatusTable) {
    struct Row {
        std::uint16_t status;
        const char* message;
    };
    const Row rows[] = {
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
        {104, "Unknown Run-Time error : 104"},
        {105, "File not open for output"},
        {106, "Invalid input"},
        {7, "Unknown Run-Time error : 007"},
        {42, "Unknown Run-Time error : 042"},
        {150, "Unknown Run-Time error : 150"},
        {152, "Unknown Run-Time error : 152"},
        {162, "Unknown Run-Time error : 162"},
        {1000, "Unknown Run-Time error : 1000"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(status_message(row.status), row.message) << row.status;
    }
}

TEST(FailureReport, WholeReport) {
    // The message stands between two lines whose hexadecimal numbers are zero, and an empty line
    // closes the report.
    EXPECT_EQ(failure_report_text(2), "An unhandled exception occurred at 0x00000000 :\n"
                                      "File not found\n"
                                      "  $00000000\n"
                                      "\n");
    // A status without its own text puts the fallback in the same place.
    EXPECT_EQ(failure_report_text(152), "An unhandled exception occurred at 0x00000000 :\n"
                                        "Unknown Run-Time error : 152\n"
                                        "  $00000000\n"
                                        "\n");
}

} // namespace
} // namespace platform
