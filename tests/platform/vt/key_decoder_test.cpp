// The key decoder over byte buffers: every key family, whole and byte by byte.
#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The key codes as NEXT_KEY would return them: an extended key as 0 and its scan code.
// Bytes come in `chunks`; after the last one the terminal stays silent (the Esc timeout runs
// out), so an unfinished sequence at the end is settled then.
std::vector<int> decode_chunks(const std::vector<std::string>& chunks) {
    std::vector<int> codes;
    std::string queue;
    // Decodes from the front of `queue` until it is empty or the decoder asks for more. Bytes of
    // an unfinished sequence stay queued, so the next chunk is appended right behind them.
    auto drain = [&](bool no_more_bytes) {
        while (!queue.empty()) {
            const DecodedKey key = decode_key(queue, no_more_bytes);
            if (key.kind == DecodeKind::need_more) {
                // Once the terminal is silent nothing further can arrive, so the decoder has to
                // settle whatever is left instead of waiting.
                EXPECT_FALSE(no_more_bytes);
                return;
            }
            // The loop advances only by this length; with 0 the same bytes would be decoded again.
            EXPECT_GT(key.length, 0U);
            // Kinds without a branch here add no code, yet their bytes are still erased below.
            // That is how a dropped sequence shows up in the table: as missing codes, with the
            // next key intact.
            if (key.kind == DecodeKind::key) {
                codes.push_back(key.code);
            } else if (key.kind == DecodeKind::extended_key) {
                codes.push_back(0);
                codes.push_back(key.code);
            } else if (key.kind == DecodeKind::cursor_report) {
                // A report is recorded as a negative number so that it can't be mistaken for a key
                // code: row 12 becomes -1012. The column is left out.
                codes.push_back(-1000 - static_cast<int>(key.row));
            }
            queue.erase(0, key.length);
        }
    };
    for (const std::string& chunk : chunks) {
        queue += chunk;
        drain(false);
    }
    // Settles what the chunks left open: a lone Esc is held back by the earlier drain and becomes
    // 27 only here.
    drain(true);
    return codes;
}

// The one chunk is drained with more bytes still possible, then once more as silence.
std::vector<int> decode_whole(const std::string& bytes) { return decode_chunks({bytes}); }

// Splits the input at every possible place. The decoder is asked after each byte, so any prefix it
// settled too early would show as extra or different codes.
std::vector<int> decode_byte_by_byte(const std::string& bytes) {
    std::vector<std::string> chunks;
    for (char c : bytes) {
        // The count-and-character constructor also keeps a zero byte, which a C string would end
        // at.
        chunks.emplace_back(1, c);
    }
    return decode_chunks(chunks);
}

struct KeyCase {
    const char* name;
    // A std::string rather than a pointer, because some cases hold zero bytes; those are built
    // with an explicit length.
    std::string bytes;
    std::vector<int> codes;
};

// Modifiers on arrow and function keys are not reported: Ctrl+Up gives the same 0, 72 as Up. Input
// cut off at the end settles by family: an unfinished CSI gives nothing, ESC O gives Alt+O, and a
// lone UTF-8 lead byte gives itself. In the endless parameters case 32 bytes are dropped, ESC [
// and 30 digits, so the other 10 digits, the tilde and the letter come out as plain keys. Literals
// such as "\x1b" "1" are split because a hex escape would otherwise swallow the digit.
const std::vector<KeyCase> kKeyCases = {
    // Plain keys
    {"letter", "a", {'a'}},
    {"capital", "Z", {'Z'}},
    {"enter", "\r", {13}},
    {"line feed reads as enter", "\n", {13}},
    {"backspace", "\x7f", {8}},
    {"ctrl+c byte", "\x03", {3}},
    {"tab", "\t", {9}},
    {"zero byte is ctrl+2, never a lone 0", std::string("\0", 1), {0, 3}},
    // Esc and Alt
    {"lone esc", "\x1b", {27}},
    {"alt+esc", "\x1b\x1b", {0, 1}},
    {"alt+esc then a letter", "\x1b\x1bx", {0, 1, 'x'}},
    {"alt+enter", "\x1b\r", {0, 28}},
    {"alt+keypad enter as line feed", "\x1b\n", {0, 28}},
    {"alt+space", "\x1b ", {0, 57}},
    {"alt+tab", "\x1b\t", {0, 15}},
    {"alt+backspace", "\x1b\x7f", {0, 14}},
    {"alt+backspace as bs", "\x1b\b", {0, 14}},
    {"alt+comma", "\x1b,", {0, 51}},
    {"alt+question mark", "\x1b?", {0, 53}},
    {"alt+quote", "\x1b'", {0, 40}},
    {"alt+ctrl+a", "\x1b\x01", {0, 30}},
    {"alt+zero byte", std::string("\x1b\0", 2), {0, 3}},
    {"alt+e acute", "\x1b\xC3\xA9", {0, 0x82}},
    {"alt+x", "\x1bx", {0, 45}},
    {"alt+shift+x", "\x1bX", {0, 45}},
    {"alt+1",
     "\x1b"
     "1",
     {0, 2}},
    {"alt+0",
     "\x1b"
     "0",
     {0, 11}},
    {"alt+o alone", "\x1bO", {0, 24}},
    {"alt+up as esc before the sequence", "\x1b\x1b[A", {0, 72}},
    {"alt+f1 as esc before ss3", "\x1b\x1bOP", {0, 59}},
    {"alt+alt+o alone", "\x1b\x1bO", {0, 24}},
    {"alt with an unknown sequence", "\x1b\x1b[99~a", {'a'}},
    {"esc typed before a cursor report", "\x1b\x1b[12;40R", {27, -1012}},
    // CSI tilde forms
    {"home 1~", "\x1b[1~", {0, 71}},
    {"ins", "\x1b[2~", {0, 82}},
    {"del", "\x1b[3~", {0, 83}},
    {"end 4~", "\x1b[4~", {0, 79}},
    {"pgup", "\x1b[5~", {0, 73}},
    {"pgdn", "\x1b[6~", {0, 81}},
    {"home 7~", "\x1b[7~", {0, 71}},
    {"end 8~", "\x1b[8~", {0, 79}},
    {"f1 11~", "\x1b[11~", {0, 59}},
    {"f5", "\x1b[15~", {0, 63}},
    {"f6", "\x1b[17~", {0, 64}},
    {"f10", "\x1b[21~", {0, 68}},
    {"f11", "\x1b[23~", {0, 133}},
    {"f12", "\x1b[24~", {0, 134}},
    {"ctrl+del", "\x1b[3;5~", {0, 83}},
    // CSI letter forms, with and without modifiers
    {"up", "\x1b[A", {0, 72}},
    {"down", "\x1b[B", {0, 80}},
    {"right", "\x1b[C", {0, 77}},
    {"left", "\x1b[D", {0, 75}},
    {"home H", "\x1b[H", {0, 71}},
    {"end F", "\x1b[F", {0, 79}},
    {"ctrl+up", "\x1b[1;5A", {0, 72}},
    {"shift+f1", "\x1b[1;2P", {0, 59}},
    {"f3 letter form", "\x1b[R", {0, 61}},
    {"shift+tab", "\x1b[Z", {9}},
    // SS3 forms
    {"f1 ss3", "\x1bOP", {0, 59}},
    {"f2 ss3", "\x1bOQ", {0, 60}},
    {"f3 ss3", "\x1bOR", {0, 61}},
    {"f4 ss3", "\x1bOS", {0, 62}},
    {"up ss3", "\x1bOA", {0, 72}},
    {"home ss3", "\x1bOH", {0, 71}},
    {"end ss3", "\x1bOF", {0, 79}},
    {"keypad enter ss3", "\x1bOM", {13}},
    {"keypad 7 ss3", "\x1bOw", {'7'}},
    {"keypad minus ss3", "\x1bOm", {'-'}},
    {"ctrl+f1 ss3", "\x1bO5P", {0, 59}},
    // Linux console function keys
    {"linux f1", "\x1b[[A", {0, 59}},
    {"linux f5", "\x1b[[E", {0, 63}},
    // Unknown and broken sequences are dropped whole
    {"unknown tilde number", "\x1b[99~a", {'a'}},
    {"unknown csi letter", "\x1b[1;5Xa", {'a'}},
    {"focus in", "\x1b[Ia", {'a'}},
    {"private csi", "\x1b[?1;2ya", {'a'}},
    {"csi with intermediate", "\x1b[1 qa", {'a'}},
    {"unknown ss3", "\x1bOza", {'a'}},
    {"broken by a control byte", "\x1b[1;\ra", {13, 'a'}},
    {"broken at the end", "\x1b[1;5", {}},
    {"linux form broken", "\x1b[[", {}},
    {"csi alone at the end", "\x1b[", {}},
    {"endless parameters",
     "\x1b[" + std::string(40, '1') + "~a",
     {'1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '~', 'a'}},
    // Replies to the start-up queries
    {"device attributes reply", "\x1b[?64;1;2cq", {'q'}},
    {"cursor report", "\x1b[12;40R", {-1012}},
    // UTF-8 typed characters become the byte of their glyph
    {"e acute", "\xC3\xA9", {0x82}},
    {"box drawing", "\xE2\x95\x94", {0xC9}},
    {"no glyph for it", "\xE2\x82\xACx", {'x'}},
    {"not utf-8", "\xFF", {0xFF}},
    {"cut short", "\xC3", {0xC3}},
    // Several keys in one read
    {"mixed", "ab\x1b[Ac\x1bOP\r", {'a', 'b', 0, 72, 'c', 0, 59, 13}},
};

TEST(KeyDecoder, EveryFamilyWholeAndByteByByte) {
    for (const KeyCase& c : kKeyCases) {
        // Names the failing case, since the expectations don't stop the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_whole(c.bytes), c.codes);
        // Same expected codes as above: where the reads happen to split must not change the
        // result.
        EXPECT_EQ(decode_byte_by_byte(c.bytes), c.codes);
    }
}

TEST(KeyDecoder, SplitReadsWaitForTheRestOfASequence) {
    EXPECT_EQ(decode_key("\x1b", false).kind, DecodeKind::need_more);
    EXPECT_EQ(decode_key("\x1b[", false).kind, DecodeKind::need_more);
    EXPECT_EQ(decode_key("\x1b[1", false).kind, DecodeKind::need_more);
    EXPECT_EQ(decode_key("\x1b[1;5", false).kind, DecodeKind::need_more);
    EXPECT_EQ(decode_key("\x1bO", false).kind, DecodeKind::need_more);
    EXPECT_EQ(decode_key("\x1b[[", false).kind, DecodeKind::need_more);
    // The lead byte E2 announces three bytes and only two are here, so waiting applies to typed
    // UTF-8 as well as to escape sequences.
    EXPECT_EQ(decode_key("\xE2\x95", false).kind, DecodeKind::need_more);
    // The pieces join to ESC [ 2 4 ~, which is F12. Settling early would let the digits through as
    // typed characters.
    EXPECT_EQ(decode_chunks({"\x1b[", "2", "4~"}), (std::vector<int>{0, 134}));
    // ESC O on its own would be Alt+O, so the decoder has to hold it until M makes it keypad
    // Enter; x then decodes separately.
    EXPECT_EQ(decode_chunks({"\x1bO", "M", "x"}), (std::vector<int>{13, 'x'}));
}

TEST(KeyDecoder, LoneEscOnlyOnceTheTerminalIsSilent) {
    // Esc then a letter within the timeout is Alt with that letter; after it, two keys.
    EXPECT_EQ(decode_chunks({"\x1bx"}), (std::vector<int>{0, 45}));
    // The same single byte gives need_more when the flag is false, so the flag alone decides
    // between waiting and a key.
    const DecodedKey esc = decode_key("\x1b", true);
    EXPECT_EQ(esc.kind, DecodeKind::key);
    EXPECT_EQ(esc.code, 27);
    EXPECT_EQ(esc.length, 1U);
}

TEST(KeyDecoder, UsedLengthCoversTheWholeSequence) {
    // ESC [ 2 4 ~ is 5 bytes; "rest" must not be counted, because the caller erases exactly this
    // many and would lose typed text.
    EXPECT_EQ(decode_key("\x1b[24~rest", false).length, 5U);
    EXPECT_EQ(decode_key("\x1b[1;5Arest", false).length, 6U);
    // An unknown sequence reports its full length too, which lets the caller drop it whole instead
    // of reading its tail as keys.
    EXPECT_EQ(decode_key("\x1b[99~rest", false).length, 5U);
    const DecodedKey report = decode_key("\x1b[7;33R", false);
    EXPECT_EQ(report.kind, DecodeKind::cursor_report);
    EXPECT_EQ(report.row, 7U);
    EXPECT_EQ(report.column, 33U);
    // ESC [ 7 ; 3 3 R makes 7 bytes, the final letter included.
    EXPECT_EQ(report.length, 7U);
}

} // namespace
} // namespace platform
