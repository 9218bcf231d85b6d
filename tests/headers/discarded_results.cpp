// Compiled in the tests, which expect a warning on every line marked "discarded" and on no
// other: a call whose result is its whole effect, written as if it changed its argument.
#include <nuvel32/nuvel32.h>

using namespace nuvel32;

void discarded_results(ShortString& s) {
    s.substr_at_position(2, 2); // discarded
    s.substr(1);                // discarded
    s + "x";                    // discarded
    FREVERSE(s);                // discarded
    NUMDRIVER(s);               // discarded
    s.empty();                  // discarded
    s.erase_at_position(2, 2);  // changes s: no warning
    s.insert(0, "x");
}
