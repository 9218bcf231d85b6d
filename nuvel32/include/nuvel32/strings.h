// String routines: cutting a text into head and tail, searching, counting, replacing,
// cutting, reversing, swapping, character classes and sets. No routine allocates on the heap.
//
// Positions are 1-based and, like lengths and counts, std::size_t with values 0 to 255; 0
// means none or not found. A position, limit or count above 255 handed in acts as one past
// the end of the longest text, never as its value modulo 256. FDELETE and COPYRL take
// std::ptrdiff_t, since their positions below 1 have a meaning.
//
// Input texts are TextView parameters: pass a ShortString, a std::string, a
// std::string_view or a C string; it is looked at in place, not copied, and only its first
// 255 characters count (fits() in short_string.h tells whether a text is taken whole).
// Results are ShortStrings.
#ifndef NUVEL32_STRINGS_H
#define NUVEL32_STRINGS_H

#include <nuvel32/export.h>

#include <cstddef>
#include <cstdint>

#include <nuvel32/byte.h>
#include <nuvel32/short_string.h>

namespace nuvel32 {

// ---- Head and tail ---------------------------------------------------------------------

// Cuts text before its first separator character (any character of separators, compared
// as bytes). A text that begins with a separator keeps it at the front of the head, up to
// the next separator. head + tail always equals text; text and head may be one variable.
NUVEL32_API void TESTA_CODA(TextView text, TextView separators, ShortString& head, ShortString& tail) noexcept;

// The text with count characters removed from 1-based index; an index below 1 shortens
// the count by the positions it lies before 1. Out-of-range requests change nothing.
[[nodiscard]] NUVEL32_API ShortString FDELETE(TextView text, std::ptrdiff_t index, std::ptrdiff_t count) noexcept;

// The text with every character removed that already occurred earlier in it.
[[nodiscard]] NUVEL32_API ShortString SINGLE(TextView text) noexcept;

// ---- Searching -------------------------------------------------------------------------
//
// Characters compare byte for byte. The position argument selects the searched part:
//   - a start position: the text from that position on (0 and 1 both mean the whole text,
//     a position past the end leaves nothing to search);
//   - a limit: the first `limit` characters; an occurrence must end within them.
// Results are positions in the whole text, 0 when nothing is found. An empty pattern is
// never found, except by POSRL (see there).

// Start of the last occurrence of pattern lying wholly within the first limit characters.
// An empty pattern gives the searched part's length plus 1, or 0 when that part holds 255
// characters (positions end at 255).
[[nodiscard]] NUVEL32_API std::size_t POSRL(TextView pattern, TextView text, std::size_t limit) noexcept;

// Position of the first occurrence of pattern beginning at or after start.
[[nodiscard]] NUVEL32_API std::size_t POSSTART(TextView pattern, TextView text, std::size_t start) noexcept;

// Position of the first match beginning at or after start, where each "?" of the pattern
// stands for any one character (a "?" of the text included).
[[nodiscard]] NUVEL32_API std::size_t POSJOLLY(TextView pattern, TextView text, std::size_t start) noexcept;

// Start of the last match lying wholly within the first limit characters, "?" in the
// pattern standing for any one character.
[[nodiscard]] NUVEL32_API std::size_t POSJOLLYRL(TextView pattern, TextView text, std::size_t limit) noexcept;

// Number of occurrences of pattern in the searched part, overlapping ones included.
// from_start true makes n a start position, false makes it a limit.
[[nodiscard]] NUVEL32_API std::size_t CONTA(TextView pattern, TextView text, std::size_t n, bool from_start) noexcept;

// ---- Replacing and cutting ---------------------------------------------------------------

// The text with the n-th occurrence of pattern, counted from the left, replaced by
// replacement; overlapping occurrences count. The text comes back unchanged when n is 0,
// when the pattern is empty, or when there are fewer than n occurrences. The result is cut
// to 255 characters.
[[nodiscard]] NUVEL32_API ShortString SOSTITUISCILR(std::size_t n, TextView pattern, TextView replacement,
                                                    TextView text) noexcept;

// The same, counting from the right. An empty pattern stands just past the end of the
// text, so for n of 1 or more the replacement is appended once (a 255-character text comes
// back unchanged).
[[nodiscard]] NUVEL32_API ShortString SOSTITUISCIRL(std::size_t n, TextView pattern, TextView replacement,
                                                    TextView text) noexcept;

// At most count characters of the text that end at 1-based position, in their order.
// Empty when position is below 1 or past the end, or count is below 1.
[[nodiscard]] NUVEL32_API ShortString COPYRL(TextView text, std::ptrdiff_t position, std::ptrdiff_t count) noexcept;

// The text without any character of chars.
[[nodiscard]] NUVEL32_API ShortString FREECHAR(TextView chars, TextView text) noexcept;

// Reverses the text in place.
NUVEL32_API void REVERSE(ShortString& text) noexcept;

// The reversed copy of the text.
[[nodiscard]] NUVEL32_API ShortString FREVERSE(TextView text) noexcept;

// Each variable takes the other's value.
NUVEL32_API void EXCHANGE(std::int16_t& a, std::int16_t& b) noexcept;
NUVEL32_API void EXCHANGE(std::int32_t& a, std::int32_t& b) noexcept;
NUVEL32_API void EXCHANGE(std::uint8_t& a, std::uint8_t& b) noexcept;
NUVEL32_API void EXCHANGE(std::size_t& a, std::size_t& b) noexcept; // positions and counts
NUVEL32_API void EXCHANGE(char& a, char& b) noexcept;
NUVEL32_API void EXCHANGE(ShortString& a, ShortString& b) noexcept;

// ---- Character classes and sets ----------------------------------------------------------
//
// Classes are plain ASCII: no byte from 128 to 255 is a letter or a digit or changes case.
// A text used as a set means its distinct characters in the order of first appearance.

// The distinct characters of a, then those of b that a does not hold. Empty when the two
// sets' sizes add up to more than 255, even if their union would fit.
[[nodiscard]] NUVEL32_API ShortString UNION(TextView a, TextView b) noexcept;

// The distinct characters both texts hold, in the order of the smaller set (of a when
// the two sets are equally large).
[[nodiscard]] NUVEL32_API ShortString INTERSECTION(TextView a, TextView b) noexcept;

// True for A to Z and a to z.
[[nodiscard]] NUVEL32_API bool LETTERS(char c) noexcept;

// True for 0 to 9.
[[nodiscard]] NUVEL32_API bool DIGITS(char c) noexcept;

// The small letter for A to Z, every other character unchanged.
[[nodiscard]] NUVEL32_API char LOWCASE(char c) noexcept;

// 1 for true, 0 for false.
[[nodiscard]] NUVEL32_API Byte BOOL(bool value) noexcept;

// The text's characters followed by a zero byte, in a 256-byte buffer owned by the library,
// one per thread: it stays valid until the next STRINGTOPCHAR call on the same thread,
// which overwrites it. A zero byte inside the text is copied like any other character.
[[nodiscard]] NUVEL32_API char* STRINGTOPCHAR(TextView text) noexcept;

} // namespace nuvel32

#endif
