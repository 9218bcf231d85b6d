// The whole NUVEL32 library: short strings, numbers, file names and paths, the console
// screen, keyboard and timing.
#ifndef NUVEL32_NUVEL32_H
#define NUVEL32_NUVEL32_H

#include <nuvel32/version.h>
#include <nuvel32/short_string.h>
#include <nuvel32/strings.h>
#include <nuvel32/numbers.h>
#include <nuvel32/paths.h>
#include <nuvel32/screen.h>
#include <nuvel32/keyboard.h>

#endif
