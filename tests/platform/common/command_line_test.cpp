// Cutting a Windows command line into words by the command's rules.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Words = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string line;
    // Compared whole, so the count, the order and every byte must match. It is empty when the line
    // holds nothing but blanks: then not even a program name comes out.
    Words words; // the program's own name first
};

// A quote opens a stretch that only the same kind of quote closes; the quotes themselves are
// dropped and the word goes on across them. So 1'0 '/C"65" is 1, then "0 " with its blank, then
// /C, then 65: one word, "10 /C65". The literal with code 1 is split before the 3 because a hex
// escape takes every hex digit after it: \x013 would be the single code 19.
const std::vector<LineCase> kLineCases = {
    {"name alone", "zeltro.exe", {"zeltro.exe"}},
    {"empty line", "", {}},
    {"blanks only", "   ", {}},
    {"plain words", "zeltro.exe 10 /C65", {"zeltro.exe", "10", "/C65"}},
    {"runs of blanks and tabs", "zeltro.exe \t  10\t/I  ", {"zeltro.exe", "10", "/I"}},
    {"single quotes dropped", "zeltro.exe '3'", {"zeltro.exe", "3"}},
    {"two single quotes around give nothing", "zeltro.exe ''3''", {"zeltro.exe", "3"}},
    {"double quote inside single quotes", "zeltro.exe '\"'", {"zeltro.exe", "\""}},
    {"single quote inside double quotes", "zeltro.exe \"'\"", {"zeltro.exe", "'"}},
    {"two single quotes inside double quotes stay", "zeltro.exe \"''\"", {"zeltro.exe", "''"}},
    {"two double quotes inside single quotes stay", "zeltro.exe '\"\"'", {"zeltro.exe", "\"\""}},
    {"blank kept inside single quotes", "zeltro.exe '3 /C65'", {"zeltro.exe", "3 /C65"}},
    {"blank kept inside double quotes", "zeltro.exe \"3 /C65\" /I", {"zeltro.exe", "3 /C65", "/I"}},
    {"a lone pair of quotes is no word", "zeltro.exe 3 ''", {"zeltro.exe", "3"}},
    {"a lone pair of double quotes is no word", "zeltro.exe \"\" 3", {"zeltro.exe", "3"}},
    {"quoted blank is a word", "zeltro.exe ' '", {"zeltro.exe", " "}},
    {"backslashes are ordinary", "zeltro.exe \\\"3\\\"", {"zeltro.exe", "\\3\\"}},
    {"backslash before a closing quote", "zeltro.exe \"a\\\" b", {"zeltro.exe", "a\\", "b"}},
    {"quotes inside a word join its pieces", "zeltro.exe 1'0 '/C\"65\"", {"zeltro.exe", "10 /C65"}},
    {"control codes separate",
     "zeltro.exe\x01"
     "3\x02/C65",
     {"zeltro.exe", "3", "/C65"}},
    {"line feed separates", "zeltro.exe 3\n/C65", {"zeltro.exe", "3", "/C65"}},
    {"code 31 separates", "zeltro.exe 3\x1f/I", {"zeltro.exe", "3", "/I"}},
    {"control codes kept inside quotes", "zeltro.exe '3\n4'", {"zeltro.exe", "3\n4"}},
    {"bytes above 127 are characters", "zeltro.exe \xe8\xa0", {"zeltro.exe", "\xe8\xa0"}},
    {"delete is a character", "zeltro.exe \x7f", {"zeltro.exe", "\x7f"}},
    {"quote left open runs to the end", "zeltro.exe '3 /I", {"zeltro.exe", "3 /I"}},
    {"quoted program name", "\"C:\\Program Files\\zeltro.exe\" 5", {"C:\\Program Files\\zeltro.exe", "5"}},
};

TEST(CommandLine, WordsByTheCommandsRules) {
    for (const LineCase& c : kLineCases) {
        // A failed case prints its name and the loop goes on to the rest.
        EXPECT_EQ(split_command_line(c.line), c.words) << c.name;
    }
}

TEST(CommandLine, EachWordIsCutTo255Characters) {
    const std::string long_word(300, 'x');
    // The quoted word has 254 + 2 = 256 characters, one too many, so just its final 1 must go; the
    // quotes around it do not count towards the 255.
    const Words words = split_command_line("zeltro.exe " + long_word + " '" + std::string(254, 'y') + "z1' 3");
    // Stops here on a wrong count, since the lines below index up to words[3]. Four words also
    // show that the 45 characters cut from the first long word do not become a word of their own.
    ASSERT_EQ(words.size(), 4U);
    EXPECT_EQ(words[1], std::string(255, 'x'));
    EXPECT_EQ(words[2], std::string(254, 'y') + "z");
    EXPECT_EQ(words[3], "3");
}

} // namespace
} // namespace platform
