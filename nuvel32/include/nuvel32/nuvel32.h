// The whole NUVEL32 library: short strings, numbers, file names and paths, the console
// screen, keyboard and timing, and the version macros (NUVEL32_VERSION_MAJOR, _MINOR,
// _PATCH). Routine names that system headers also define as macros (CTRL, SIGN) are
// called in parentheses where those macros are in force: see keyboard.h and numbers.h.
#ifndef NUVEL32_NUVEL32_H
#define NUVEL32_NUVEL32_H

#include <nuvel32/version.h>
#include <nuvel32/byte.h>
#include <nuvel32/short_string.h>
#include <nuvel32/strings.h>
#include <nuvel32/numbers.h>
#include <nuvel32/paths.h>
#include <nuvel32/screen.h>
#include <nuvel32/keyboard.h>

#endif
