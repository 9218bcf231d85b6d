// Head/tail splitting: the first byte tells how many of the following bytes are the
// separator set, the rest is the text. Head and tail always concatenate to the text, the
// head is never empty for a non-empty text, and cutting the tail again and again ends.
#include <nuvel32/strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using nuvel32::ShortString;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t set_size = std::min<std::size_t>(data[0] % 8, bytes.size());
    const ShortString separators(bytes.substr(0, set_size));
    ShortString text(bytes.substr(set_size)), head, tail;

    for (int rounds = 0; !text.empty(); ++rounds) {
        if (rounds > 256) std::abort(); // each cut must shorten the text
        TESTA_CODA(text, separators, head, tail);
        if (head.empty() || head + tail != text) std::abort();
        text = tail;
    }
    return 0;
}
