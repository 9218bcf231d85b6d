// Turns the bytes a terminal sends for key presses into the console's key codes.
//
// A pure step over a byte buffer, with no terminal behind it: the caller hands over the
// bytes read so far and learns what the first key among them is and how many bytes it used.
#ifndef PLATFORM_VT_KEY_DECODER_H
#define PLATFORM_VT_KEY_DECODER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class DecodeKind {
    need_more,         // the bytes may be the start of a longer sequence: read more first
    key,               // `code` is a plain key code
    extended_key,      // an extended key: reads as 0, then `code` (a PC scan code)
    dropped,           // an unknown or broken sequence, to be skipped whole
    cursor_report,     // CSI row ; column R: an answer to a cursor position request
    device_attributes, // CSI ? ... c: an answer to a device attributes request
};

struct DecodedKey {
    DecodeKind kind = DecodeKind::need_more;
    std::size_t length = 0; // bytes used at the front of the buffer (0 with need_more)
    std::uint8_t code = 0;
    std::uint32_t row = 0;    // with cursor_report
    std::uint32_t column = 0; // with cursor_report
};

// Decodes the first key in `bytes`. `no_more_bytes` says that the terminal has sent nothing
// further within the Esc timeout, so an unfinished sequence is complete as it stands: a lone
// Esc is the Esc key, "ESC O" is Alt+O, two Escs are Alt+Esc, anything else unfinished is
// dropped. Esc followed by any byte that does not start a sequence is Alt with that key.
DecodedKey decode_key(std::string_view bytes, bool no_more_bytes);

} // namespace platform

#endif
