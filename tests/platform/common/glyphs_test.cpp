// The code page glyph table: what each byte looks like on the terminal.
#include "common/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

// True when `text` is exactly one well-formed UTF-8 character (no overlong forms).
bool is_one_utf8_character(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else {
        return false;
    }
    if (text.size() != length) {
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            return false;
        }
    }
    return decode_utf8(text) >= minimum;
}

TEST(Glyphs, EveryByteIsOnePrintableCharacter) {
    std::set<std::string> seen;
    for (unsigned b = 0; b < 256; ++b) {
        const std::string_view glyph = glyph_utf8(static_cast<unsigned char>(b));
        SCOPED_TRACE(b);
        EXPECT_TRUE(is_one_utf8_character(glyph));
        const char32_t code_point = decode_utf8(glyph);
        // Never a C0 or C1 control, never DEL: the terminal cannot take it as a command.
        EXPECT_FALSE(code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0));
        // Printable bytes are told apart on screen. (Below 32, 0 is a blank and the classic
        // glyphs of 20 and 21 are the pilcrow and section sign of 244 and 245.)
        if (b >= 32) {
            EXPECT_TRUE(seen.insert(std::string(glyph)).second) << "glyph shared by two bytes";
        }
    }
}

TEST(Glyphs, SpotChecks) {
    struct Row {
        unsigned char byte;
        char32_t code_point;
    };
    const Row rows[] = {
        {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {8, U'\u25D8'},   {10, U'\u25D9'},  {13, U'\u266A'},
        {26, U'\u2192'},  {27, U'\u2190'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},       {126, U'~'},
        {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'}, {155, U'\u00F8'}, {158, U'\u00D7'}, {176, U'\u2591'},
        {186, U'\u2551'}, {201, U'\u2554'}, {213, U'\u0131'}, {219, U'\u2588'}, {225, U'\u00DF'}, {238, U'\u00AF'},
        {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(decode_utf8(glyph_utf8(row.byte)), row.code_point) << int{row.byte};
    }
}

TEST(Glyphs, ByteOfGlyphIsTheInverseAbove127) {
    for (unsigned b = 128; b < 256; ++b) {
        bool found = false;
        EXPECT_EQ(byte_of_glyph(decode_utf8(glyph_utf8(static_cast<unsigned char>(b))), found), b);
        EXPECT_TRUE(found);
    }
    bool found = true;
    byte_of_glyph(U'\u20AC', found); // the euro sign is not in the code page
    EXPECT_FALSE(found);
    EXPECT_EQ(byte_of_glyph(U'a', found), 'a');
    EXPECT_TRUE(found);
}

} // namespace
} // namespace platform
