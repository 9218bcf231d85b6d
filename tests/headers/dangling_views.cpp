// Compiled by clang in the tests, which expect its lifetime warning on every line marked
// "dangles" and on no other: a view left looking at a temporary text.
#include <nuvel32/strings.h>

#include <string>
#include <string_view>

using namespace nuvel32;

std::size_t dangling_views(const ShortString& a) {
    std::string_view reversed = FREVERSE("abcdef"); // dangles
    std::string_view joined = a + "def";            // dangles
    TextView viewed = std::string("abc");           // dangles
    // Views of texts that outlive them: no warning.
    const ShortString held = a + "def";
    std::string_view kept = held;
    TextView of_held = held;
    const std::string text = "abc";
    TextView of_text = text;
    return reversed.size() + joined.size() + viewed.size() + kept.size() + of_held.size() + of_text.size();
}
