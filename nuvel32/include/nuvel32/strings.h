// String routines: cutting a text into head and tail, searching, counting, replacing,
// cutting, reversing, swapping, character classes and sets. Positions are 1-based bytes
// held in one unsigned byte; 0 means none or not found.
#ifndef NUVEL32_STRINGS_H
#define NUVEL32_STRINGS_H

#include <cstdint>

#include <nuvel32/short_string.h>

namespace nuvel32 {

// ---- Head and tail ---------------------------------------------------------------------

// Cuts text before its first separator character (any character of separators, compared
// as bytes). A text that begins with a separator keeps it at the front of the head, up to
// the next separator. head + tail always equals text; text and head may be one variable.
void TESTA_CODA(ShortString text, ShortString separators, ShortString& head, ShortString& tail);

// The text with count characters removed from 1-based index; an index below 1 shortens
// the count by the positions it lies before 1. Out-of-range requests change nothing.
ShortString FDELETE(ShortString text, std::int16_t index, std::int16_t count);

// The text with every character removed that already occurred earlier in it.
ShortString SINGLE(ShortString text);

} // namespace nuvel32

#endif
