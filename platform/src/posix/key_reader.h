// The key reader's input queue, as the start-up cursor query fills it.
#ifndef PLATFORM_POSIX_KEY_READER_H
#define PLATFORM_POSIX_KEY_READER_H

#include <string_view>

namespace platform {

// Bytes the user typed before the key reader ran: they are read as keys first.
void add_typed_ahead(std::string_view bytes);

// A cursor position report may still arrive after the start-up query gave up waiting: the
// next one is swallowed instead of being read as a key.
void expect_late_cursor_report();

} // namespace platform

#endif
