// String routines of the library. Every routine works on fixed short-string buffers and
// never allocates.
#include <nuvel32/strings.h>

#include <array>

namespace nuvel32 {

// ===================================================================== head and tail ====

namespace {

// Membership table of a separator set, indexed by byte value.
using ByteSet = std::array<bool, 256>;

ByteSet make_byte_set(const ShortString& chars) {
    ByteSet set{};
    for (char c : chars.view()) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// 1-based position of the first character of text at or after 1-based from that is in the
// set, or 0 when there is none.
std::size_t find_first_of(const ShortString& text, const ByteSet& set, std::size_t from) {
    for (std::size_t pos = from; pos <= text.size(); ++pos)
        if (set[static_cast<unsigned char>(text.at(pos))]) return pos;
    return 0;
}

} // namespace

ShortString FDELETE(ShortString text, std::int16_t index, std::int16_t count) {
    std::int32_t start = index;
    std::int32_t n = count;
    if (start < 1) {
        n -= 1 - start;
        start = 1;
    }
    if (start > static_cast<std::int32_t>(text.size()) || n <= 0) return text;
    text.remove(start, n);
    return text;
}

ShortString SINGLE(ShortString text) {
    ByteSet seen{};
    ShortString result;
    for (char c : text.view()) {
        auto& mark = seen[static_cast<unsigned char>(c)];
        if (!mark) result.push_back(c);
        mark = true;
    }
    return result;
}

// The separator at the cut begins the tail; a leading separator stays with its head. A
// separator in the last (255th) position cuts like one anywhere else.
void TESTA_CODA(ShortString text, ShortString separators, ShortString& head, ShortString& tail) {
    tail.clear();
    head.clear();
    const ByteSet set = make_byte_set(SINGLE(separators));
    const std::size_t first = text.size() < 2 || separators.empty() ? 0 : find_first_of(text, set, 1);
    if (first == 0) {
        head = text;
        return;
    }
    std::size_t cut = first;
    if (first == 1) {
        cut = find_first_of(text, set, 2);
        if (cut == 0) {
            head = text;
            return;
        }
    }
    const auto at = static_cast<std::int32_t>(cut);
    head = text.copy(1, at - 1);
    tail = text.copy(at, static_cast<std::int32_t>(ShortString::kMaxLength));
}

} // namespace nuvel32
