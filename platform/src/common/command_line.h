// The words of a Windows command line, cut by the command's own rules rather than the C
// runtime's: plain text work, no system call, so the rules are tested on every system.
#ifndef PLATFORM_COMMON_COMMAND_LINE_H
#define PLATFORM_COMMON_COMMAND_LINE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest word kept: a longer one is cut to its first 255 characters.
constexpr std::size_t kLongestCommandWord = 255;

// Cuts a command line into its words, the program's own name first. Blanks and the control
// codes 1 to 32 separate words. A stretch between double quotes or between single quotes
// belongs to its word with its blanks, and the quote marks are dropped; inside double quotes
// a single quote is an ordinary character, and a double quote inside single quotes likewise,
// so two quote marks of the same kind in a row outside quotes of the other kind give
// nothing. A backslash is an ordinary character. A word that holds no character (a lone
// pair of quote marks) is no word; a quote left open runs to the end of the line.
std::vector<std::string> split_command_line(std::string_view line);

} // namespace platform

#endif
