// The code page 850 glyph of every byte, as UTF-8. Control bytes 1-31 and 127 show the
// classic PC glyphs and 0 shows as a blank, so no byte written to the console can ever be
// taken by the terminal as a command.
#include "glyphs.h"

#include <platform/screen.h>

#include <array>

namespace platform {

namespace {

// One row per byte: its glyph in UTF-8 (at most three bytes), then the byte and the glyph's name.
constexpr std::array<const char*, 256> kGlyphs = {
    "\x20",         //   0 U+0020 blank
    "\xE2\x98\xBA", //   1 U+263A white smiling face
    "\xE2\x98\xBB", //   2 U+263B black smiling face
    "\xE2\x99\xA5", //   3 U+2665 black heart suit
    "\xE2\x99\xA6", //   4 U+2666 black diamond suit
    "\xE2\x99\xA3", //   5 U+2663 black club suit
    "\xE2\x99\xA0", //   6 U+2660 black spade suit
    "\xE2\x80\xA2", //   7 U+2022 bullet
    "\xE2\x97\x98", //   8 U+25D8 inverse bullet
    "\xE2\x97\x8B", //   9 U+25CB white circle
    "\xE2\x97\x99", //  10 U+25D9 inverse white circle
    "\xE2\x99\x82", //  11 U+2642 male sign
    "\xE2\x99\x80", //  12 U+2640 female sign
    "\xE2\x99\xAA", //  13 U+266A eighth note
    "\xE2\x99\xAB", //  14 U+266B beamed eighth notes
    "\xE2\x98\xBC", //  15 U+263C white sun with rays
    "\xE2\x96\xBA", //  16 U+25BA black right-pointing pointer
    "\xE2\x97\x84", //  17 U+25C4 black left-pointing pointer
    "\xE2\x86\x95", //  18 U+2195 up down arrow
    "\xE2\x80\xBC", //  19 U+203C double exclamation mark
    "\xC2\xB6",     //  20 U+00B6 pilcrow sign
    "\xC2\xA7",     //  21 U+00A7 section sign
    "\xE2\x96\xAC", //  22 U+25AC black rectangle
    "\xE2\x86\xA8", //  23 U+21A8 up down arrow with base
    "\xE2\x86\x91", //  24 U+2191 upwards arrow
    "\xE2\x86\x93", //  25 U+2193 downwards arrow
    "\xE2\x86\x92", //  26 U+2192 rightwards arrow
    "\xE2\x86\x90", //  27 U+2190 leftwards arrow
    "\xE2\x88\x9F", //  28 U+221F right angle
    "\xE2\x86\x94", //  29 U+2194 left right arrow
    "\xE2\x96\xB2", //  30 U+25B2 black up-pointing triangle
    "\xE2\x96\xBC", //  31 U+25BC black down-pointing triangle
    "\x20",         //  32 U+0020 space
    "\x21",         //  33 U+0021 exclamation mark
    "\x22",         //  34 U+0022 quotation mark
    "\x23",         //  35 U+0023 number sign
    "\x24",         //  36 U+0024 dollar sign
    "\x25",         //  37 U+0025 percent sign
    "\x26",         //  38 U+0026 ampersand
    "\x27",         //  39 U+0027 apostrophe
    "\x28",         //  40 U+0028 left parenthesis
    "\x29",         //  41 U+0029 right parenthesis
    "\x2A",         //  42 U+002A asterisk
    "\x2B",         //  43 U+002B plus sign
    "\x2C",         //  44 U+002C comma
    "\x2D",         //  45 U+002D hyphen-minus
    "\x2E",         //  46 U+002E full stop
    "\x2F",         //  47 U+002F solidus
    "\x30",         //  48 U+0030 digit zero
    "\x31",         //  49 U+0031 digit one
    "\x32",         //  50 U+0032 digit two
    "\x33",         //  51 U+0033 digit three
    "\x34",         //  52 U+0034 digit four
    "\x35",         //  53 U+0035 digit five
    "\x36",         //  54 U+0036 digit six
    "\x37",         //  55 U+0037 digit seven
    "\x38",         //  56 U+0038 digit eight
    "\x39",         //  57 U+0039 digit nine
    "\x3A",         //  58 U+003A colon
    "\x3B",         //  59 U+003B semicolon
    "\x3C",         //  60 U+003C less-than sign
    "\x3D",         //  61 U+003D equals sign
    "\x3E",         //  62 U+003E greater-than sign
    "\x3F",         //  63 U+003F question mark
    "\x40",         //  64 U+0040 commercial at
    "\x41",         //  65 U+0041 latin capital letter a
    "\x42",         //  66 U+0042 latin capital letter b
    "\x43",         //  67 U+0043 latin capital letter c
    "\x44",         //  68 U+0044 latin capital letter d
    "\x45",         //  69 U+0045 latin capital letter e
    "\x46",         //  70 U+0046 latin capital letter f
    "\x47",         //  71 U+0047 latin capital letter g
    "\x48",         //  72 U+0048 latin capital letter h
    "\x49",         //  73 U+0049 latin capital letter i
    "\x4A",         //  74 U+004A latin capital letter j
    "\x4B",         //  75 U+004B latin capital letter k
    "\x4C",         //  76 U+004C latin capital letter l
    "\x4D",         //  77 U+004D latin capital letter m
    "\x4E",         //  78 U+004E latin capital letter n
    "\x4F",         //  79 U+004F latin capital letter o
    "\x50",         //  80 U+0050 latin capital letter p
    "\x51",         //  81 U+0051 latin capital letter q
    "\x52",         //  82 U+0052 latin capital letter r
    "\x53",         //  83 U+0053 latin capital letter s
    "\x54",         //  84 U+0054 latin capital letter t
    "\x55",         //  85 U+0055 latin capital letter u
    "\x56",         //  86 U+0056 latin capital letter v
    "\x57",         //  87 U+0057 latin capital letter w
    "\x58",         //  88 U+0058 latin capital letter x
    "\x59",         //  89 U+0059 latin capital letter y
    "\x5A",         //  90 U+005A latin capital letter z
    "\x5B",         //  91 U+005B left square bracket
    "\x5C",         //  92 U+005C reverse solidus
    "\x5D",         //  93 U+005D right square bracket
    "\x5E",         //  94 U+005E circumflex accent
    "\x5F",         //  95 U+005F low line
    "\x60",         //  96 U+0060 grave accent
    "\x61",         //  97 U+0061 latin small letter a
    "\x62",         //  98 U+0062 latin small letter b
    "\x63",         //  99 U+0063 latin small letter c
    "\x64",         // 100 U+0064 latin small letter d
    "\x65",         // 101 U+0065 latin small letter e
    "\x66",         // 102 U+0066 latin small letter f
    "\x67",         // 103 U+0067 latin small letter g
    "\x68",         // 104 U+0068 latin small letter h
    "\x69",         // 105 U+0069 latin small letter i
    "\x6A",         // 106 U+006A latin small letter j
    "\x6B",         // 107 U+006B latin small letter k
    "\x6C",         // 108 U+006C latin small letter l
    "\x6D",         // 109 U+006D latin small letter m
    "\x6E",         // 110 U+006E latin small letter n
    "\x6F",         // 111 U+006F latin small letter o
    "\x70",         // 112 U+0070 latin small letter p
    "\x71",         // 113 U+0071 latin small letter q
    "\x72",         // 114 U+0072 latin small letter r
    "\x73",         // 115 U+0073 latin small letter s
    "\x74",         // 116 U+0074 latin small letter t
    "\x75",         // 117 U+0075 latin small letter u
    "\x76",         // 118 U+0076 latin small letter v
    "\x77",         // 119 U+0077 latin small letter w
    "\x78",         // 120 U+0078 latin small letter x
    "\x79",         // 121 U+0079 latin small letter y
    "\x7A",         // 122 U+007A latin small letter z
    "\x7B",         // 123 U+007B left curly bracket
    "\x7C",         // 124 U+007C vertical line
    "\x7D",         // 125 U+007D right curly bracket
    "\x7E",         // 126 U+007E tilde
    "\xE2\x8C\x82", // 127 U+2302 house
    "\xC3\x87",     // 128 U+00C7 latin capital letter c with cedilla
    "\xC3\xBC",     // 129 U+00FC latin small letter u with diaeresis
    "\xC3\xA9",     // 130 U+00E9 latin small letter e with acute
    "\xC3\xA2",     // 131 U+00E2 latin small letter a with circumflex
    "\xC3\xA4",     // 132 U+00E4 latin small letter a with diaeresis
    "\xC3\xA0",     // 133 U+00E0 latin small letter a with grave
    "\xC3\xA5",     // 134 U+00E5 latin small letter a with ring above
    "\xC3\xA7",     // 135 U+00E7 latin small letter c with cedilla
    "\xC3\xAA",     // 136 U+00EA latin small letter e with circumflex
    "\xC3\xAB",     // 137 U+00EB latin small letter e with diaeresis
    "\xC3\xA8",     // 138 U+00E8 latin small letter e with grave
    "\xC3\xAF",     // 139 U+00EF latin small letter i with diaeresis
    "\xC3\xAE",     // 140 U+00EE latin small letter i with circumflex
    "\xC3\xAC",     // 141 U+00EC latin small letter i with grave
    "\xC3\x84",     // 142 U+00C4 latin capital letter a with diaeresis
    "\xC3\x85",     // 143 U+00C5 latin capital letter a with ring above
    "\xC3\x89",     // 144 U+00C9 latin capital letter e with acute
    "\xC3\xA6",     // 145 U+00E6 latin small letter ae
    "\xC3\x86",     // 146 U+00C6 latin capital letter ae
    "\xC3\xB4",     // 147 U+00F4 latin small letter o with circumflex
    "\xC3\xB6",     // 148 U+00F6 latin small letter o with diaeresis
    "\xC3\xB2",     // 149 U+00F2 latin small letter o with grave
    "\xC3\xBB",     // 150 U+00FB latin small letter u with circumflex
    "\xC3\xB9",     // 151 U+00F9 latin small letter u with grave
    "\xC3\xBF",     // 152 U+00FF latin small letter y with diaeresis
    "\xC3\x96",     // 153 U+00D6 latin capital letter o with diaeresis
    "\xC3\x9C",     // 154 U+00DC latin capital letter u with diaeresis
    "\xC3\xB8",     // 155 U+00F8 latin small letter o with stroke
    "\xC2\xA3",     // 156 U+00A3 pound sign
    "\xC3\x98",     // 157 U+00D8 latin capital letter o with stroke
    "\xC3\x97",     // 158 U+00D7 multiplication sign
    "\xC6\x92",     // 159 U+0192 latin small letter f with hook
    "\xC3\xA1",     // 160 U+00E1 latin small letter a with acute
    "\xC3\xAD",     // 161 U+00ED latin small letter i with acute
    "\xC3\xB3",     // 162 U+00F3 latin small letter o with acute
    "\xC3\xBA",     // 163 U+00FA latin small letter u with acute
    "\xC3\xB1",     // 164 U+00F1 latin small letter n with tilde
    "\xC3\x91",     // 165 U+00D1 latin capital letter n with tilde
    "\xC2\xAA",     // 166 U+00AA feminine ordinal indicator
    "\xC2\xBA",     // 167 U+00BA masculine ordinal indicator
    "\xC2\xBF",     // 168 U+00BF inverted question mark
    "\xC2\xAE",     // 169 U+00AE registered sign
    "\xC2\xAC",     // 170 U+00AC not sign
    "\xC2\xBD",     // 171 U+00BD vulgar fraction one half
    "\xC2\xBC",     // 172 U+00BC vulgar fraction one quarter
    "\xC2\xA1",     // 173 U+00A1 inverted exclamation mark
    "\xC2\xAB",     // 174 U+00AB left-pointing double angle quotation mark
    "\xC2\xBB",     // 175 U+00BB right-pointing double angle quotation mark
    "\xE2\x96\x91", // 176 U+2591 light shade
    "\xE2\x96\x92", // 177 U+2592 medium shade
    "\xE2\x96\x93", // 178 U+2593 dark shade
    "\xE2\x94\x82", // 179 U+2502 box drawings light vertical
    "\xE2\x94\xA4", // 180 U+2524 box drawings light vertical and left
    "\xC3\x81",     // 181 U+00C1 latin capital letter a with acute
    "\xC3\x82",     // 182 U+00C2 latin capital letter a with circumflex
    "\xC3\x80",     // 183 U+00C0 latin capital letter a with grave
    "\xC2\xA9",     // 184 U+00A9 copyright sign
    "\xE2\x95\xA3", // 185 U+2563 box drawings double vertical and left
    "\xE2\x95\x91", // 186 U+2551 box drawings double vertical
    "\xE2\x95\x97", // 187 U+2557 box drawings double down and left
    "\xE2\x95\x9D", // 188 U+255D box drawings double up and left
    "\xC2\xA2",     // 189 U+00A2 cent sign
    "\xC2\xA5",     // 190 U+00A5 yen sign
    "\xE2\x94\x90", // 191 U+2510 box drawings light down and left
    "\xE2\x94\x94", // 192 U+2514 box drawings light up and right
    "\xE2\x94\xB4", // 193 U+2534 box drawings light up and horizontal
    "\xE2\x94\xAC", // 194 U+252C box drawings light down and horizontal
    "\xE2\x94\x9C", // 195 U+251C box drawings light vertical and right
    "\xE2\x94\x80", // 196 U+2500 box drawings light horizontal
    "\xE2\x94\xBC", // 197 U+253C box drawings light vertical and horizontal
    "\xC3\xA3",     // 198 U+00E3 latin small letter a with tilde
    "\xC3\x83",     // 199 U+00C3 latin capital letter a with tilde
    "\xE2\x95\x9A", // 200 U+255A box drawings double up and right
    "\xE2\x95\x94", // 201 U+2554 box drawings double down and right
    "\xE2\x95\xA9", // 202 U+2569 box drawings double up and horizontal
    "\xE2\x95\xA6", // 203 U+2566 box drawings double down and horizontal
    "\xE2\x95\xA0", // 204 U+2560 box drawings double vertical and right
    "\xE2\x95\x90", // 205 U+2550 box drawings double horizontal
    "\xE2\x95\xAC", // 206 U+256C box drawings double vertical and horizontal
    "\xC2\xA4",     // 207 U+00A4 currency sign
    "\xC3\xB0",     // 208 U+00F0 latin small letter eth
    "\xC3\x90",     // 209 U+00D0 latin capital letter eth
    "\xC3\x8A",     // 210 U+00CA latin capital letter e with circumflex
    "\xC3\x8B",     // 211 U+00CB latin capital letter e with diaeresis
    "\xC3\x88",     // 212 U+00C8 latin capital letter e with grave
    "\xC4\xB1",     // 213 U+0131 latin small letter dotless i
    "\xC3\x8D",     // 214 U+00CD latin capital letter i with acute
    "\xC3\x8E",     // 215 U+00CE latin capital letter i with circumflex
    "\xC3\x8F",     // 216 U+00CF latin capital letter i with diaeresis
    "\xE2\x94\x98", // 217 U+2518 box drawings light up and left
    "\xE2\x94\x8C", // 218 U+250C box drawings light down and right
    "\xE2\x96\x88", // 219 U+2588 full block
    "\xE2\x96\x84", // 220 U+2584 lower half block
    "\xC2\xA6",     // 221 U+00A6 broken bar
    "\xC3\x8C",     // 222 U+00CC latin capital letter i with grave
    "\xE2\x96\x80", // 223 U+2580 upper half block
    "\xC3\x93",     // 224 U+00D3 latin capital letter o with acute
    "\xC3\x9F",     // 225 U+00DF latin small letter sharp s
    "\xC3\x94",     // 226 U+00D4 latin capital letter o with circumflex
    "\xC3\x92",     // 227 U+00D2 latin capital letter o with grave
    "\xC3\xB5",     // 228 U+00F5 latin small letter o with tilde
    "\xC3\x95",     // 229 U+00D5 latin capital letter o with tilde
    "\xC2\xB5",     // 230 U+00B5 micro sign
    "\xC3\xBE",     // 231 U+00FE latin small letter thorn
    "\xC3\x9E",     // 232 U+00DE latin capital letter thorn
    "\xC3\x9A",     // 233 U+00DA latin capital letter u with acute
    "\xC3\x9B",     // 234 U+00DB latin capital letter u with circumflex
    "\xC3\x99",     // 235 U+00D9 latin capital letter u with grave
    "\xC3\xBD",     // 236 U+00FD latin small letter y with acute
    "\xC3\x9D",     // 237 U+00DD latin capital letter y with acute
    "\xC2\xAF",     // 238 U+00AF macron
    "\xC2\xB4",     // 239 U+00B4 acute accent
    "\xC2\xAD",     // 240 U+00AD soft hyphen
    "\xC2\xB1",     // 241 U+00B1 plus-minus sign
    "\xE2\x80\x97", // 242 U+2017 double low line
    "\xC2\xBE",     // 243 U+00BE vulgar fraction three quarters
    "\xC2\xB6",     // 244 U+00B6 pilcrow sign
    "\xC2\xA7",     // 245 U+00A7 section sign
    "\xC3\xB7",     // 246 U+00F7 division sign
    "\xC2\xB8",     // 247 U+00B8 cedilla
    "\xC2\xB0",     // 248 U+00B0 degree sign
    "\xC2\xA8",     // 249 U+00A8 diaeresis
    "\xC2\xB7",     // 250 U+00B7 middle dot
    "\xC2\xB9",     // 251 U+00B9 superscript one
    "\xC2\xB3",     // 252 U+00B3 superscript three
    "\xC2\xB2",     // 253 U+00B2 superscript two
    "\xE2\x96\xA0", // 254 U+25A0 black square
    "\xC2\xA0",     // 255 U+00A0 no-break space
};

} // namespace

std::string_view glyph_utf8(unsigned char byte) { return kGlyphs[byte]; }

unsigned char byte_of_glyph(char32_t code_point, bool& found) {
    found = false;
    if (code_point < 0x80) {
        found = true;
        return static_cast<unsigned char>(code_point);
    }
    for (unsigned b = 128; b < 256; ++b) {
        if (decode_utf8(kGlyphs[b]) == code_point) {
            found = true;
            return static_cast<unsigned char>(b);
        }
    }
    return 0;
}

bool CODE_PAGE_BYTE(char32_t code_point, unsigned char& byte) {
    bool found = false;
    byte = byte_of_glyph(code_point, found);
    return found;
}

char32_t decode_utf8(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07U;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0FU;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1FU;
    }
    for (std::size_t i = 1; i < length && i < text.size(); ++i) {
        value = (value << 6U) | (static_cast<unsigned char>(text[i]) & 0x3FU);
    }
    return value;
}

} // namespace platform
