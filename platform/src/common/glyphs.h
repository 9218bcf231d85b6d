// Glyphs of the console's code page (850): what each byte looks like on the terminal.
#ifndef PLATFORM_COMMON_GLYPHS_H
#define PLATFORM_COMMON_GLYPHS_H

#include <string_view>

namespace platform {

// The UTF-8 bytes of the glyph that shows `byte` (1 to 3 bytes, never a control character).
std::string_view glyph_utf8(unsigned char byte);

// The byte whose glyph is `code_point`; `found` is false when no byte shows it. Code points
// below 128 are their own byte.
unsigned char byte_of_glyph(char32_t code_point, bool& found);

// The code point of the well-formed UTF-8 sequence at the start of `text` (0 when empty).
char32_t decode_utf8(std::string_view text);

} // namespace platform

#endif
