// Cutting a command line into words: separators, the two kinds of quotes, the length cut.
#include "command_line.h"

namespace platform {

namespace {

constexpr unsigned char kLastSeparator = 32; // codes 1 to 32: the blank and the controls

bool is_separator(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= kLastSeparator;
}

bool is_quote(char c) { return c == '"' || c == '\''; }

} // namespace

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    char open_quote = 0; // the quote mark of the stretch we are in, 0 outside quotes
    auto end_word = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (const char c : line) {
        if (open_quote != 0) {
            if (c == open_quote) {
                open_quote = 0;
                continue;
            }
        } else if (is_quote(c)) {
            open_quote = c;
            continue;
        } else if (is_separator(c)) {
            end_word();
            continue;
        }
        if (word.size() < kLongestCommandWord) word.push_back(c);
    }
    end_word();
    return words;
}

} // namespace platform
