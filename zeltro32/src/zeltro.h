// ZELTRO, the line-advance command: feeds the printer a counted number of lines, or one line
// per Enter in interactive mode, one mark character per line.
#ifndef ZELTRO_ZELTRO_H
#define ZELTRO_ZELTRO_H

#include <cstdint>

#include <nuvel32/short_string.h>

namespace zeltro {

// ---- The command's state ---------------------------------------------------------------

// Lines to feed: 0 none given yet, -1 interactive mode, 1 to 32767 counted mode.
extern std::int16_t QUANTITA;
// Code of the mark printed on every fed line (46, the full stop, unless /C chooses another).
extern std::uint8_t CARATTERE;
// The argument text still to examine; after each cut, the option being examined.
extern nuvel32::ShortString TESTA;
// The rest of the argument after the option being examined.
extern nuvel32::ShortString CODA;
// Outcome of the last number reading: 0 a valid number, anything else not a number.
extern std::int16_t CODE;
// Number of the argument being examined, from 1. Wider than a byte so that a command line
// of more than 255 arguments is examined whole.
extern std::uint32_t I;

// ---- The routines ----------------------------------------------------------------------

// Fault kinds of ERR.
enum : std::uint8_t {
    kUnknownOption = 1, // "Opzione sconosciuta"
    kCountTooLarge = 2, // count out of range or not plain decimal
    kCountTooSmall = 3, // count below 1
    kMissingCount = 4,  // neither a count nor /I
    kStoppedByUser = 5, // Esc while feeding, or Abort at the printer prompt
    kMarkTooLarge = 6,  // /C value above 255 or not plain decimal
};

// Examines the arguments (argument_count texts, each cut to 255 characters) and runs the
// counted or the interactive loop. Returns when feeding is over; the caller then ends the
// process with exit code 0. Faults and /? end the process from inside (exit code 1).
void ZELTRO(int argument_count, const char* const arguments[]);

// The usage screen, then the end of the process with exit code 1.
[[noreturn]] void HELP();
// The message of a fault kind (1 to 6), then the end of the process with exit code 1.
[[noreturn]] void ERR(std::uint8_t kind);
// Feeds QUANTITA lines, then writes "fatto.". Esc between lines stops the run (ERR 5).
void CICLO();
// Feeds one line per Enter and shows the running count; returns on Esc.
void INTERATTIVO();
// The Abort/Retry prompt after a refused line: returns on Retry with QUANTITA one higher,
// ends the process (ERR 5) on Abort or Esc.
void PRN_ERROR();

} // namespace zeltro

#endif
