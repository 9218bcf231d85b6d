// The console's write operations, each one write statement of the system's console.
#include "common/console.h"

#include <platform/console.h>

#include <charconv>
#include <cstddef>

namespace platform {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

} // namespace

void CONSOLE_WRITE(std::string_view text) { write_statement(text); }

void CONSOLE_WRITE(char c) { write_statement(std::string_view(&c, 1)); }

void CONSOLE_WRITE(std::int32_t number) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    write_statement(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void CONSOLE_LINE_END() { write_statement(kLineEnd); }

void CONSOLE_WRITELN(std::string_view text) { write_statement(text, kLineEnd); }

} // namespace platform
