// Compiled with exceptions turned off in the tests: every public header, and at(), whose
// index past the end then ends the program as the standard library's does.
#include <nuvel32/nuvel32.h>

int checked_access() {
    const nuvel32::ShortString text("abc");
    const nuvel32::TextView view(text);
    return text.at(1) + view.at(2) + text.substr(1).at(0);
}

int main() { return checked_access() == 'b' + 'c' + 'b' ? 0 : 1; }
