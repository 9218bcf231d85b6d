// File-name checks and path pieces over arbitrary bytes. Every checker answers; a reported
// position lies inside the name; the drive letter and the drive number agree; the name part
// of a path is its tail.
#include <nuvel32/paths.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using nuvel32::ShortString;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ShortString name(std::string_view(reinterpret_cast<const char*>(data), size));

    (void)nuvel32::VALIDNAME(name);
    (void)nuvel32::VALIDNAMEWIN(name);
    (void)nuvel32::VALIDNAMEDOS(name);
    (void)nuvel32::NAMERESERVED(name);
    for (bool wildcards : {false, true}) {
        const std::size_t at = nuvel32::CHARRESERVED(name, wildcards);
        check(at <= name.size());
    }

    const char letter = nuvel32::CHARDRIVER(name);
    const std::uint8_t number = nuvel32::NUMDRIVER(name);
    if (letter == 0) {
        check(number == 255);
    } else {
        check(letter >= 'A' && letter <= 'Z' && number == letter - 'A' + 1);
    }

    const ShortString file = nuvel32::NAMEOF(name);
    check(ends_with(name.view(), file.view()));
    (void)nuvel32::PATHOF(name);
    return 0;
}
