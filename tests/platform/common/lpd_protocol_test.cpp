// The LPD conversation of one job, byte for byte: the commands, the control file, the file
// names with their job numbers, and the names made safe for the control file.
#include "common/lpd_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;

struct JobCase {
    LpdJob job;
    std::string data;
    std::vector<std::string> steps;
};

TEST(LpdProtocol, JobConversation) {
    const std::string control7 = "Hws1\nPann\nJzeltro\nldfA007ws1\nUdfA007ws1\nNzeltro\n";
    const std::string control999 = "Hprint.example.org\nProot\nJzeltro\nldfA999print.example.org\n"
                                   "UdfA999print.example.org\nNzeltro\n";
    const JobCase cases[] = {
        {{"raw", "ws1", "ann", "zeltro", 7},
         ".\r\n.\r\n",
         {"\2raw\n", "\2" + std::to_string(control7.size()) + " cfA007ws1\n", control7 + '\0',
          "\3"
          "6 dfA007ws1\n",
          ".\r\n.\r\n\0"s}},
        // The mark 0: the data file carries it as it is, its size counts it.
        {{"Text_Q-1", "print.example.org", "root", "zeltro", 999},
         "\0\r\n"s,
         {"\2Text_Q-1\n", "\2" + std::to_string(control999.size()) + " cfA999print.example.org\n", control999 + '\0',
          "\3"
          "3 dfA999print.example.org\n",
          "\0\r\n\0"s}},
        {{"q", "h", "u", "zeltro", 0},
         "",
         {"\2q\n",
          "\2"
          "40 cfA000h\n",
          "Hh\nPu\nJzeltro\nldfA000h\nUdfA000h\nNzeltro\n\0"s,
          "\3"
          "0 dfA000h\n",
          "\0"s}},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.job.queue);
        const std::vector<LpdStep> steps = lpd_job_steps(c.job, c.data);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].bytes, c.steps[i]) << "step " << i;
    }
}

// The host name in a file's name is cut to the 31 bytes the protocol allows.
TEST(LpdProtocol, LongHostIsCutInFileNames) {
    const std::string host(40, 'h');
    const std::vector<LpdStep> steps = lpd_job_steps({"q", host, "u", "zeltro", 12}, "A\r\n");
    EXPECT_EQ(steps[3].bytes, "\3"
                              "3 dfA012" +
                                  std::string(31, 'h') + "\n");
}

TEST(LpdProtocol, JobNumbersRunFrom0To999) {
    const std::pair<int, int> cases[] = {{0, 1}, {7, 8}, {998, 999}, {999, 0}, {-1, 0}, {1000, 0}};
    for (const auto& [number, next] : cases) EXPECT_EQ(lpd_next_job_number(number), next) << number;
}

// Nothing in a name can end a control file line or start another.
TEST(LpdProtocol, SafeNames) {
    struct Case {
        std::string text;
        std::size_t longest;
        std::string safe;
    };
    const Case cases[] = {
        {"ann", 31, "ann"},         {"ann\nPother", 31, "annPother"}, {"a b\tc\x7f\x1b", 31, "abc"},
        {"", 31, "zeltro"},         {"\n\r ", 31, "zeltro"},          {std::string(40, 'x'), 31, std::string(31, 'x')},
        {"caf\xc3\xa9", 31, "caf"},
    };
    for (const Case& c : cases) EXPECT_EQ(lpd_safe_name(c.text, c.longest, "zeltro"), c.safe) << c.text;
}

} // namespace
} // namespace platform
