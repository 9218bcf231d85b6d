// The keyboard of the platform layer: single key reads from the console.
//
// Plain functions, implemented by each platform as console.h says. Bodies: each system's
// key_reader.cpp.
#ifndef PLATFORM_KEYS_H
#define PLATFORM_KEYS_H

namespace platform {

// An extended key reads as 0 followed by its PC scan code (F1 59 ... F10 68, F11 133,
// F12 134, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82,
// Del 83; Alt+key: the key's scan code). Enter, the keypad's included, reads 13; Esc 27.

// True when a key code is ready to be read; never waits. Without a terminal it is false. Also
// true between the two reads of an extended key, and at once after a lone Esc, whose
// meaning (Esc, Alt with the next key, or a key's sequence) NEXT_KEY settles. A check does
// not bind the console: before the console is bound it reads the terminal with line editing
// and echo off for the moment of the check only, writes nothing, and leaves the modes as
// found.
bool KEY_WAITING();
// Waits (without using the processor) for the next key and returns its code. A lone Esc is
// told from the start of a key's escape sequence by a short silence (50 ms, or the
// milliseconds in the ESCDELAY environment variable); Esc and any other key in one burst is
// Alt with that key. The wait takes raw mode; a terminal that was not raw when the read
// began (no screen open, no START_UP) has its own modes back when it returns. Without a
// terminal it reads Esc (27) at once: there is no keyboard to wait for.
char NEXT_KEY();

} // namespace platform

#endif
