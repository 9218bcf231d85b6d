// The start-up answer scan: cursor report and end marker out, typed-ahead keys kept.
#include "cursor_answer.h"

#include "key_decoder.h"

#include <string_view>

namespace platform {

// Decodes the answer one key at a time and rebuilds it without the first cursor report and the end
// marker. Later reports and dropped sequences stay in it, byte for byte. The state carries over
// between calls, so a report found earlier is not replaced.
void scan_cursor_answer(std::string& answer, bool no_more_bytes, CursorQueryState& state,
                        std::size_t& unfinished_tail) {
    std::string kept;
    std::size_t at = 0;
    unfinished_tail = 0;
    while (at < answer.size()) {
        const std::string_view rest = std::string_view(answer).substr(at);
        const DecodedKey key = decode_key(rest, no_more_bytes);
        if (key.kind == DecodeKind::need_more) {
            // The tail stays at the end of the kept bytes, so its length still locates it after
            // the rewrite.
            unfinished_tail = rest.size();
            kept.append(rest);
            break;
        }
        if (key.kind == DecodeKind::cursor_report && !state.found) {
            state.found = true;
            state.column = key.column;
            state.row = key.row;
        } else if (key.kind == DecodeKind::device_attributes) {
            state.finished = true;
            kept.append(rest.substr(key.length));
            break;
        } else {
            kept.append(rest.substr(0, key.length));
        }
        at += key.length;
    }
    answer = kept;
}

} // namespace platform
