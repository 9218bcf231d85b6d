// Number routines: whole numbers between bases 2 to 16, power, thousands separators,
// integer test, sign, factorial and angle conversion.
//
// Real results are IEEE doubles whose intermediates are computed in the x87 extended type
// (64-bit mantissa) and rounded to double once, when stored; the last bit of every result
// depends on that. Where long double is not the x87 type the same arithmetic is done in
// software, and every result has the same bits on every machine.
//
// SIGN is declared with its name in parentheses, so that a function-like SIGN macro (the
// big-number headers of Tcl define one) cannot break this header; call it as
// (SIGN)(x) or (nuvel32::SIGN)(x) while such a macro is defined.
#ifndef NUVEL32_NUMBERS_H
#define NUVEL32_NUMBERS_H

#include <nuvel32/export.h>

#include <cstdint>

#include <nuvel32/short_string.h>

namespace nuvel32 {

// ---- Base conversion -------------------------------------------------------------------
// Digits are 0-9 and A-F (a-f also read); bases are 2 to 16. Every failure gives the
// empty text. Texts are taken as TextView (any standard text; the first 255 characters count).

// The value of text, written in base, as decimal text. A leading "-" is the only sign;
// a text with no digits ("" or "-") reads as 0. Empty when a character is no digit of
// the base or the magnitude exceeds 2147483647.
[[nodiscard]] NUVEL32_API ShortString TODECIMAL(TextView text, std::uint8_t base);

// value written in base, upper case, with "-" in front when negative; 0 gives "0".
[[nodiscard]] NUVEL32_API ShortString DECIMALTO(std::int32_t value, std::uint8_t base);

// text, written in base from, rewritten in base to (TODECIMAL, then DECIMALTO).
[[nodiscard]] NUVEL32_API ShortString FROMTO(TextView text, std::uint8_t from, std::uint8_t to);

// base raised to exponent, as e^(exponent * ln base). fault is only ever set, never
// cleared: 1 base 0 (no result), 2 positive base with negative exponent (result written
// too), 3 negative base with positive exponent, 4 negative base with negative exponent
// (no result). A negative base with exponent 0 gives 1.0. Not-a-number arguments give
// whatever the computation gives (not-a-number), with no fault.
NUVEL32_API void ELEVA(double base, double exponent, double& result, std::uint8_t& fault);

// ---- Numeric helpers -------------------------------------------------------------------

// n in decimal with "." between groups of three digits: 1234567 gives "1.234.567".
[[nodiscard]] NUVEL32_API ShortString DIM_PUNTO(std::int64_t n);

// True when |x| < 32767 and x has no fractional part.
[[nodiscard]] NUVEL32_API bool ISINT(double x);

// 1.0, -1.0, or 0.0 for zero (either sign) and not-a-number.
[[nodiscard]] NUVEL32_API double(SIGN)(double x);

// n! for n from 0 to 33, each partial product rounded to double; -1.0 outside that range.
[[nodiscard]] NUVEL32_API double FACT(std::int16_t n);

// Degrees to radians: x / 180 * pi.
[[nodiscard]] NUVEL32_API double DEGTORAD(double x);

// Radians to degrees: x * 180 / pi.
[[nodiscard]] NUVEL32_API double RADTODEG(double x);

} // namespace nuvel32

#endif
