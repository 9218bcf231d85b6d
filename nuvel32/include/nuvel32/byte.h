// Byte: how a routine gives a number of 0 to 255 (a drive number, a result code, a colour,
// BOOL's 0 or 1). It is used as the std::uint8_t it holds everywhere (comparisons,
// arithmetic, a switch, a std::uint8_t variable), and prints as a number: std::cout <<
// NUMDRIVER("C:") writes 3, where a std::uint8_t would be written as the character of code
// 3 (and so with std::format where the standard library has it).
#ifndef NUVEL32_BYTE_H
#define NUVEL32_BYTE_H

#include <nuvel32/export.h>

#include <cstdint>
#include <iosfwd>
#include <version>

#if defined(__cpp_lib_format)
#  include <format>
#endif

namespace nuvel32 {

class Byte {
public:
    constexpr Byte() noexcept = default;
    constexpr Byte(std::uint8_t value) noexcept : value_(value) {}      // NOLINT: implicit by design
    constexpr operator std::uint8_t() const noexcept { return value_; } // NOLINT: implicit by design
    [[nodiscard]] constexpr unsigned value() const noexcept { return value_; }

    template <typename Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out, Byte number) {
        return out << number.value();
    }

private:
    std::uint8_t value_ = 0;
};

static_assert(sizeof(Byte) == 1, "a byte result is one byte");

} // namespace nuvel32

#if defined(__cpp_lib_format)
// std::format("{}", NUMDRIVER(path)): the number, with the format options of unsigned.
template <>
struct std::formatter<nuvel32::Byte, char> : std::formatter<unsigned, char> {
    template <typename FormatContext>
    auto format(nuvel32::Byte number, FormatContext& context) const {
        return std::formatter<unsigned, char>::format(number.value(), context);
    }
};
#endif

#endif
