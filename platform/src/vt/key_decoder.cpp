// Key decoding: plain bytes, Esc and Alt, CSI and SS3 sequences, UTF-8 characters.
#include "key_decoder.h"

#include "common/glyphs.h"
#include "common/scan_codes.h"

#include <array>

namespace platform {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::uint8_t kEscKey = 27;
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kBackspaceKey = 8;
constexpr std::size_t kLongestSequence = 32; // longer "sequences" are noise, dropped whole

struct NumberedKey {
    unsigned number;
    std::uint8_t scan_code;
};

// CSI <number> ~ (modifiers after a ';' are ignored).
constexpr std::array<NumberedKey, 20> kTildeKeys = {{
    {1, scan::kHome},   {2, scan::kInsert},   {3, scan::kDelete}, {4, scan::kEnd},
    {5, scan::kPageUp}, {6, scan::kPageDown}, {7, scan::kHome}, // Home (rxvt)
    {8, scan::kEnd},                                            // End (rxvt)
    {11, scan::kF1},    {12, scan::kF2},      {13, scan::kF3},    {14, scan::kF4},
    {15, scan::kF5},    {17, scan::kF6},      {18, scan::kF7},    {19, scan::kF8},
    {20, scan::kF9},    {21, scan::kF10},     {23, scan::kF11},   {24, scan::kF12},
}};

struct LetterKey {
    char final;
    DecodeKind kind;
    std::uint8_t code;
};

// CSI [1 ; modifiers] <letter> (modifiers ignored).
constexpr std::array<LetterKey, 11> kCsiLetterKeys = {{
    {'A', DecodeKind::extended_key, scan::kUp},
    {'B', DecodeKind::extended_key, scan::kDown},
    {'C', DecodeKind::extended_key, scan::kRight},
    {'D', DecodeKind::extended_key, scan::kLeft},
    {'H', DecodeKind::extended_key, scan::kHome},
    {'F', DecodeKind::extended_key, scan::kEnd},
    {'P', DecodeKind::extended_key, scan::kF1},
    {'Q', DecodeKind::extended_key, scan::kF2},
    {'R', DecodeKind::extended_key, scan::kF3}, // F3 (CSI R with two numbers is a cursor report)
    {'S', DecodeKind::extended_key, scan::kF4},
    {'Z', DecodeKind::key, 9}, // Shift+Tab reads as Tab
}};

// SS3 <letter>: the cursor and function keys in application mode, and the keypad.
constexpr std::array<LetterKey, 28> kSs3Keys = {{
    {'A', DecodeKind::extended_key, scan::kUp},
    {'B', DecodeKind::extended_key, scan::kDown},
    {'C', DecodeKind::extended_key, scan::kRight},
    {'D', DecodeKind::extended_key, scan::kLeft},
    {'H', DecodeKind::extended_key, scan::kHome},
    {'F', DecodeKind::extended_key, scan::kEnd},
    {'P', DecodeKind::extended_key, scan::kF1},
    {'Q', DecodeKind::extended_key, scan::kF2},
    {'R', DecodeKind::extended_key, scan::kF3},
    {'S', DecodeKind::extended_key, scan::kF4},
    {'M', DecodeKind::key, 13},  // keypad Enter
    {'X', DecodeKind::key, '='}, // keypad =
    {'j', DecodeKind::key, '*'}, // keypad *
    {'k', DecodeKind::key, '+'}, // keypad +
    {'l', DecodeKind::key, ','}, // keypad ,
    {'m', DecodeKind::key, '-'}, // keypad -
    {'n', DecodeKind::key, '.'}, // keypad .
    {'o', DecodeKind::key, '/'}, // keypad /
    {'p', DecodeKind::key, '0'}, // keypad 0
    {'q', DecodeKind::key, '1'}, // keypad 1
    {'r', DecodeKind::key, '2'}, // keypad 2
    {'s', DecodeKind::key, '3'}, // keypad 3
    {'t', DecodeKind::key, '4'}, // keypad 4
    {'u', DecodeKind::key, '5'}, // keypad 5
    {'v', DecodeKind::key, '6'}, // keypad 6
    {'w', DecodeKind::key, '7'}, // keypad 7
    {'x', DecodeKind::key, '8'}, // keypad 8
    {'y', DecodeKind::key, '9'}, // keypad 9
}};

// ESC [ [ <letter>: the function keys of the Linux console.
constexpr std::array<LetterKey, 5> kLinuxConsoleKeys = {{
    {'A', DecodeKind::extended_key, scan::kF1},
    {'B', DecodeKind::extended_key, scan::kF2},
    {'C', DecodeKind::extended_key, scan::kF3},
    {'D', DecodeKind::extended_key, scan::kF4},
    {'E', DecodeKind::extended_key, scan::kF5},
}};

bool is_parameter_byte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate_byte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final_byte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

DecodedKey make(DecodeKind kind, std::size_t length, std::uint8_t code = 0) {
    DecodedKey key;
    key.kind = kind;
    key.length = length;
    key.code = code;
    return key;
}

// An unfinished sequence: wait for more bytes, or drop it when none are coming.
DecodedKey unfinished(std::size_t length, bool no_more_bytes) {
    return no_more_bytes ? make(DecodeKind::dropped, length) : make(DecodeKind::need_more, 0);
}

template <std::size_t N>
DecodedKey lookup(const std::array<LetterKey, N>& table, char final, std::size_t length) {
    for (const LetterKey& row : table) {
        if (row.final == final) {
            return make(row.kind, length, row.code);
        }
    }
    return make(DecodeKind::dropped, length);
}

// The numbers of a CSI parameter string "12;5": up to four, missing ones left at 0.
struct Parameters {
    std::array<unsigned, 4> values{};
    std::size_t count = 0;
    bool private_marker = false; // starts with < = > or ?
};

Parameters parse_parameters(std::string_view text) {
    Parameters params;
    if (text.empty()) {
        return params;
    }
    if (text.front() >= '<' && text.front() <= '?') {
        params.private_marker = true;
        return params;
    }
    params.count = 1;
    for (char c : text) {
        if (c == ';') {
            ++params.count;
        } else if (c >= '0' && c <= '9' && params.count <= params.values.size()) {
            unsigned& value = params.values[params.count - 1];
            if (value < 100000) {
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
        }
    }
    return params;
}

DecodedKey decode_csi_final(std::string_view parameter_text, bool has_intermediates, char final, std::size_t length) {
    const Parameters params = parse_parameters(parameter_text);
    if (params.private_marker) {
        return make(final == 'c' ? DecodeKind::device_attributes : DecodeKind::dropped, length);
    }
    if (has_intermediates) {
        return make(DecodeKind::dropped, length);
    }
    if (final == '~') {
        for (const NumberedKey& row : kTildeKeys) {
            if (params.count > 0 && row.number == params.values[0]) {
                return make(DecodeKind::extended_key, length, row.scan_code);
            }
        }
        return make(DecodeKind::dropped, length);
    }
    if (final == 'R' && params.count == 2) {
        DecodedKey report = make(DecodeKind::cursor_report, length);
        report.row = params.values[0];
        report.column = params.values[1];
        return report;
    }
    return lookup(kCsiLetterKeys, final, length);
}

// ESC [ ...: `bytes` starts with the two introducer bytes.
DecodedKey decode_csi(std::string_view bytes, bool no_more_bytes) {
    if (bytes.size() > 2 && bytes[2] == '[') {
        if (bytes.size() == 3) {
            return unfinished(3, no_more_bytes);
        }
        const auto b = static_cast<unsigned char>(bytes[3]);
        if (!is_final_byte(b)) {
            return make(DecodeKind::dropped, 3);
        }
        return lookup(kLinuxConsoleKeys, bytes[3], 4);
    }
    std::size_t i = 2;
    std::size_t parameters_end = 2;
    bool has_intermediates = false;
    while (i < bytes.size() && i < kLongestSequence) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (is_parameter_byte(b) && !has_intermediates) {
            parameters_end = i + 1;
        } else if (is_intermediate_byte(b)) {
            has_intermediates = true;
        } else if (is_final_byte(b)) {
            return decode_csi_final(bytes.substr(2, parameters_end - 2), has_intermediates, bytes[i], i + 1);
        } else {
            return make(DecodeKind::dropped, i); // broken off by a byte that cannot be in it
        }
        ++i;
    }
    if (i >= kLongestSequence) {
        return make(DecodeKind::dropped, i);
    }
    return unfinished(i, no_more_bytes);
}

// ESC O ...: `bytes` starts with the two introducer bytes.
DecodedKey decode_ss3(std::string_view bytes, bool no_more_bytes) {
    if (bytes.size() == 2) {
        return no_more_bytes ? make(DecodeKind::extended_key, 2, scan_code_of('O')) : make(DecodeKind::need_more, 0);
    }
    std::size_t i = 2;
    while (i < bytes.size() && i < kLongestSequence && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
        ++i; // modifiers, ignored
    }
    if (i >= kLongestSequence) {
        return make(DecodeKind::dropped, i);
    }
    if (i == bytes.size()) {
        return unfinished(i, no_more_bytes);
    }
    if (!is_final_byte(static_cast<unsigned char>(bytes[i]))) {
        return make(DecodeKind::dropped, i);
    }
    return lookup(kSs3Keys, bytes[i], i + 1);
}

DecodedKey decode_utf8_key(std::string_view bytes, bool no_more_bytes);

// Esc and the next byte in the same burst: Alt with that key, an extended key (the second
// code is the key's scan code). Only a byte that starts a terminal sequence ('[' and 'O')
// makes it something else. Esc before a key's sequence is how some terminals send Alt with a
// cursor or function key: the sequence's key, never a loose Esc (an unknown one is dropped
// whole with it); Esc before a reply to a query is the Esc key. Esc before a typed
// character beyond ASCII (Alt with a letter of another layout) uses the whole character
// and gives the character's code page byte as the second code, there being no scan code
// for it on the PC layout.
DecodedKey decode_escape(std::string_view bytes, bool no_more_bytes) {
    if (bytes.size() == 1) {
        return no_more_bytes ? make(DecodeKind::key, 1, kEscKey) : make(DecodeKind::need_more, 0);
    }
    const char next = bytes[1];
    if (next == '[') {
        return decode_csi(bytes, no_more_bytes);
    }
    if (next == 'O') {
        return decode_ss3(bytes, no_more_bytes);
    }
    if (next == kEsc) {
        if (bytes.size() == 2 && !no_more_bytes) {
            return make(DecodeKind::need_more, 0); // Alt+Esc, or Esc before a sequence
        }
        if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
            DecodedKey key = decode_escape(bytes.substr(1), no_more_bytes);
            if (key.kind == DecodeKind::cursor_report || key.kind == DecodeKind::device_attributes) {
                return make(DecodeKind::key, 1, kEscKey); // Esc typed just before a reply
            }
            if (key.kind != DecodeKind::need_more) {
                ++key.length;
            }
            return key;
        }
        return make(DecodeKind::extended_key, 2, scan::kEsc);
    }
    if (static_cast<unsigned char>(next) >= 0x80) {
        DecodedKey key = decode_utf8_key(bytes.substr(1), no_more_bytes);
        if (key.kind == DecodeKind::key) {
            key.kind = DecodeKind::extended_key;
        }
        if (key.kind != DecodeKind::need_more) {
            ++key.length;
        }
        return key;
    }
    return make(DecodeKind::extended_key, 2, scan_code_of(next));
}

// Bytes of 128 and above: a UTF-8 character becomes the byte of its glyph. A character with
// no glyph in the code page is dropped; a byte that does not start valid UTF-8 is a key as it is.
DecodedKey decode_utf8_key(std::string_view bytes, bool no_more_bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return make(DecodeKind::key, 1, lead);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            return no_more_bytes ? make(DecodeKind::key, 1, lead) : make(DecodeKind::need_more, 0);
        }
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0U) != 0x80U) {
            return make(DecodeKind::key, 1, lead);
        }
    }
    bool found = false;
    const unsigned char byte = byte_of_glyph(decode_utf8(bytes.substr(0, length)), found);
    return found ? make(DecodeKind::key, length, byte) : make(DecodeKind::dropped, length);
}

} // namespace

DecodedKey decode_key(std::string_view bytes, bool no_more_bytes) {
    if (bytes.empty()) {
        return make(DecodeKind::need_more, 0);
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == static_cast<unsigned char>(kEsc)) {
        return decode_escape(bytes, no_more_bytes);
    }
    if (first == '\n') {
        return make(DecodeKind::key, 1, kEnterKey); // keypad Enter on some terminals
    }
    if (first == 0x7F) {
        return make(DecodeKind::key, 1, kBackspaceKey);
    }
    if (first == 0) {
        // A zero byte (Ctrl+Space, Ctrl+@) is the PC's Ctrl+2, an extended key: reading it as
        // a plain 0 would break the rule that a 0 is always followed by a second code, and a
        // caller would wait for a second code that never comes.
        return make(DecodeKind::extended_key, 1, scan::kCtrl2);
    }
    if (first >= 0x80) {
        return decode_utf8_key(bytes, no_more_bytes);
    }
    return make(DecodeKind::key, 1, first);
}

} // namespace platform
