// The line-advance command: option handling, usage screen, error exits, the two feeding
// loops and the printer prompt.
#include "zeltro.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include <nuvel32/strings.h>
#include <platform/console.h>
#include <platform/keys.h>
#include <platform/printer.h>
#include <platform/process.h>

#include "number_reading.h"

namespace zeltro {

std::int16_t QUANTITA = 0;
std::uint8_t CARATTERE = 46;
nuvel32::ShortString TESTA;
nuvel32::ShortString CODA;
std::int16_t CODE = 0;
std::uint32_t I = 0;

namespace {

using nuvel32::ShortString;

constexpr std::int16_t kInteractive = -1;
constexpr std::uint8_t kDefaultMark = '.';
constexpr std::int32_t kMaxCount = 32767;
constexpr std::int32_t kMaxMark = 255;
constexpr std::uint8_t kExitFault = 1;
constexpr char kEnter = 13;
constexpr char kEsc = 27;
constexpr char kExtendedKey = 0;
constexpr std::uint32_t kCounterColumn = 17;
constexpr std::string_view kCounterWipe = "      ";

// ---------------------------------------------------------------- console helpers ----

// A number as decimal text in a small buffer owned by the caller.
struct Decimal {
    std::array<char, 24> digits{};
    std::size_t size = 0;
    explicit Decimal(std::int64_t value) {
        auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        size = static_cast<std::size_t>(result.ptr - digits.data());
    }
    std::string_view view() const { return {digits.data(), size}; }
};

// Writes the pieces and a line end as one write statement. The longest line the command
// writes is a message prefix followed by a 255-character option, well inside the buffer.
void write_line(std::initializer_list<std::string_view> pieces) {
    std::array<char, 512> line{};
    std::size_t size = 0;
    for (std::string_view piece : pieces) {
        std::size_t n = std::min(piece.size(), line.size() - size);
        piece.copy(line.data() + size, n);
        size += n;
    }
    platform::CONSOLE_WRITELN(std::string_view(line.data(), size));
}

// Output starts at the beginning of a line: a line end first when the cursor is not in
// column 1.
void start_line() {
    if (platform::CURSOR_COLUMN() != 1) platform::CONSOLE_LINE_END();
}

// Upper-cases the letters a to z only; every other byte stays.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

ShortString upper(ShortString text) {
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = upper(text[i]);
    return text;
}

// Reads one key, upper-cased; an extended key's second code is read and dropped, and the
// key comes back as 0, which matches nothing the callers look for.
char next_key_upper() {
    char key = platform::NEXT_KEY();
    if (key == kExtendedKey) {
        (void)platform::NEXT_KEY();
        return kExtendedKey;
    }
    return upper(key);
}

// ---------------------------------------------------------------- options ----

// The count: a plain decimal number from 1 to 32767.
void take_count() {
    std::int64_t value = 0;
    CODE = READ_NUMBER(TESTA.view(), NumberKind::Signed, value);
    if (CODE != 0) ERR(kUnknownOption);
    if (value < -32768 || value > kMaxCount || Decimal(value).view() != TESTA.view()) ERR(kCountTooLarge);
    QUANTITA = static_cast<std::int16_t>(value);
    if (QUANTITA < 1) ERR(kCountTooSmall);
}

// The mark character: "/C" and a plain decimal code from 0 to 255.
void take_mark() {
    const ShortString rest = TESTA.substr_at_position(3, ShortString::kMaxLength);
    std::int64_t value = 0;
    CODE = READ_NUMBER(rest.view(), NumberKind::Unsigned, value);
    if (CODE != 0) ERR(kUnknownOption);
    if (value > kMaxMark || Decimal(value).view() != rest.view()) ERR(kMarkTooLarge);
    CARATTERE = static_cast<std::uint8_t>(value);
}

void examine_option() {
    if (TESTA == "/?") HELP();
    if (TESTA.view().substr(0, 2) == "/C") {
        take_mark();
    } else if (TESTA == "/I") {
        QUANTITA = kInteractive;
    } else {
        take_count();
    }
}

// ---------------------------------------------------------------- feeding ----

// Sends one line (the mark, CR, LF) to the printer; false when the printer refused it.
bool feed_line() {
    platform::PRINTER_LINE(static_cast<char>(CARATTERE));
    return platform::TAKE_IO_STATUS() == 0;
}

// Counted mode's key check between lines: one key at most, Esc stops the run.
void check_for_esc() {
    if (platform::KEY_WAITING() && next_key_upper() == kEsc) ERR(kStoppedByUser);
}

void write_counter_line() {
    platform::CONSOLE_LINE_END();
    platform::PLACE_CURSOR(1, platform::CURSOR_ROW());
    platform::CONSOLE_WRITE(std::string_view("Righe avanzate: 0"));
}

// The counter is wider than the 16 bits of the old counter, so the count shown stays
// true past 32767 lines.
void refresh_counter(std::int64_t counter) {
    platform::PLACE_CURSOR(kCounterColumn, platform::CURSOR_ROW());
    platform::CONSOLE_WRITE(kCounterWipe);
    platform::PLACE_CURSOR(kCounterColumn, platform::CURSOR_ROW());
    platform::CONSOLE_WRITE(Decimal(counter).view());
}

} // namespace

// ---------------------------------------------------------------- routines ----

void ZELTRO(int argument_count, const char* const arguments[]) {
    QUANTITA = 0;
    CARATTERE = kDefaultMark;
    if (argument_count <= 0) ERR(kMissingCount);
    for (I = 1; I <= static_cast<std::uint32_t>(argument_count); ++I) {
        TESTA = upper(ShortString(arguments[I - 1]));
        while (!TESTA.empty()) {
            nuvel32::TESTA_CODA(TESTA, "/", TESTA, CODA);
            examine_option();
            TESTA = CODA;
        }
    }
    if (QUANTITA == 0) ERR(kMissingCount);
    if (QUANTITA == kInteractive) {
        INTERATTIVO();
    } else {
        CICLO();
    }
}

void HELP() {
    start_line();
    const Decimal max_count(kMaxCount);
    write_line({});
    write_line({"ZELTRO: programma per avanzare di piu' righe la carta della stampante (LPT1)"});
    write_line({});
    write_line({"    ZELTRO  [opzioni]             Versione 1.00 per ", "WIN", " 32 bit"});
    write_line({});
    write_line({"             /?       Questa schermata"});
    write_line({"             /I       Input interattivo"});
    write_line({"             <nn>     Numero di righe da avanzare: da 1 a ", max_count.view()});
    write_line({"             /C<mm>   Ordinata del carattere ASCII da stampare."});
    write_line({"                      Quello predefinito e' il 46 (.) se omesso."});
    write_line({"                      Ne viene stampato uno per ogni riga con l'opzione /I o"});
    write_line({"                      uno solo alla fine se con l'opzione <nn>."});
    platform::END_PROCESS(kExitFault);
}

void ERR(std::uint8_t kind) {
    start_line();
    const Decimal max_count(kMaxCount);
    const Decimal max_mark(kMaxMark);
    constexpr std::string_view kValidRange = "I valori validi vanno da 1 a ";
    switch (kind) {
    case kUnknownOption:
        write_line({"Opzione sconosciuta: ", TESTA.view()});
        break;
    case kCountTooLarge:
        write_line({"Valore eccessivo: ", TESTA.view()});
        write_line({kValidRange, max_count.view()});
        break;
    case kCountTooSmall:
        write_line({"Valore non ammesso: ", TESTA.view()});
        write_line({kValidRange, max_count.view()});
        break;
    case kMissingCount:
        write_line({"Manca un parametro indispensabile"});
        break;
    case kStoppedByUser:
        write_line({"Operazione interrotta dall'utente"});
        break;
    case kMarkTooLarge:
        write_line({"Valore eccessivo: ", TESTA.view()});
        write_line({kValidRange, max_mark.view()});
        break;
    default:
        break;
    }
    platform::END_PROCESS(kExitFault);
}

void CICLO() {
    start_line();
    while (QUANTITA > 0) {
        check_for_esc();
        --QUANTITA;
        if (!feed_line()) PRN_ERROR();
    }
    platform::PRINTER_FINISH(); // "fatto." only once the printer has every line
    write_line({"fatto."});
}

void INTERATTIVO() {
    std::int64_t counter = 0;
    start_line();
    write_line({});
    write_line({"Premi INVIO per portre avanti la carta della stampante di una riga"});
    write_line({"Premi ESC per uscire"});
    write_counter_line();
    for (;;) {
        refresh_counter(counter);
        char key = next_key_upper();
        while (key != kEnter && key != kEsc) key = next_key_upper();
        if (key == kEsc) return;
        if (feed_line()) {
            ++counter;
        } else {
            PRN_ERROR();
            write_counter_line();
        }
    }
}

void PRN_ERROR() {
    start_line();
    write_line({});
    write_line({"Impossibile accedere alla stampante"});
    platform::CONSOLE_WRITE(std::string_view("Annulla, Riprova  [A,R] "));
    char key = next_key_upper();
    while (key != 'A' && key != 'R' && key != kEsc) key = next_key_upper();
    write_line({std::string_view(&key, 1)});
    if (key == 'R') {
        // Wraps instead of overflowing: in interactive mode the count is never read again.
        QUANTITA = static_cast<std::int16_t>(static_cast<std::uint16_t>(QUANTITA) + 1U);
        return;
    }
    write_line({});
    ERR(kStoppedByUser);
}

} // namespace zeltro
