// The command's texts as they must appear on the console, shared by the unit and the
// end-to-end tests.
#ifndef TESTS_COMMAND_EXPECTED_TEXTS_H
#define TESTS_COMMAND_EXPECTED_TEXTS_H

#include <string>
#include <vector>

namespace expected {

// The usage screen's twelve lines, from its empty first line on.
inline const std::vector<std::string> kUsage = {
    "",
    "ZELTRO: programma per avanzare di piu' righe la carta della stampante (LPT1)",
    "",
    "    ZELTRO  [opzioni]             Versione 1.00 per WIN 32 bit",
    "",
    "             /?       Questa schermata",
    "             /I       Input interattivo",
    "             <nn>     Numero di righe da avanzare: da 1 a 32767",
    "             /C<mm>   Ordinata del carattere ASCII da stampare.",
    "                      Quello predefinito e' il 46 (.) se omesso.",
    "                      Ne viene stampato uno per ogni riga con l'opzione /I o",
    "                      uno solo alla fine se con l'opzione <nn>.",
};

inline const std::string kInvio = "Premi INVIO per portre avanti la carta della stampante di una riga";
inline const std::string kEscLine = "Premi ESC per uscire";
inline const std::string kCannotReach = "Impossibile accedere alla stampante";
inline const std::string kPrompt = "Annulla, Riprova  [A,R] ";
inline const std::string kStopped = "Operazione interrotta dall'utente";

// Repeats text n times (expected printer bytes).
inline std::string repeat(const std::string& text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += text;
    return out;
}

} // namespace expected

#endif
