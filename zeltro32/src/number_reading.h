// Reading a number out of an option: the forms the command accepts before it checks that
// the text is plain decimal.
#ifndef ZELTRO_NUMBER_READING_H
#define ZELTRO_NUMBER_READING_H

#include <cstdint>
#include <string_view>

namespace zeltro {

// Which reading: the count takes a "-" sign, the mark character does not.
enum class NumberKind { Signed, Unsigned };

// Reads text as: blanks and tabs, an optional sign ("+", or "-" for Signed), an optional
// base mark ("$" sixteen, "%" two), one or more digits of the base and nothing after them.
// The magnitude may not exceed 2147483647 for a signed decimal (2147483648 after "-") and
// 4294967295 otherwise. Returns 0 and sets value when the text is a number; any other
// result means it is not one (value is then left alone).
std::int16_t READ_NUMBER(std::string_view text, NumberKind kind, std::int64_t& value);

} // namespace zeltro

#endif
