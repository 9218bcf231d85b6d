// The in-memory console, keyboard, printer and process of the test platform.
//
// It implements every function of <platform/console.h>, <platform/keys.h>,
// <platform/printer.h> and <platform/process.h> over plain memory: a console screen of a
// chosen size with the same output rules as the real one (13 to column 1,
// 10 down a row, 8 back a column, 7 nothing, every other byte a glyph cell, wrapping and
// scrolling), a scripted queue of keys, a printer that records the bytes it takes and can
// refuse chosen lines, the shared I/O status, and an END_PROCESS that records the exit
// code and throws fake::ProcessEnded so the test gets control back.
//
// Call fake::reset() at the start of every test (a fixture's SetUp is the usual place).
#ifndef FAKE_CONSOLE_FAKE_H
#define FAKE_CONSOLE_FAKE_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// Thrown by platform::END_PROCESS once it has recorded the exit code.
struct ProcessEnded {
    std::uint8_t code;
};

// Thrown by platform::NEXT_KEY when the key script has run out: the code under test waits
// for a key that the test never scripted.
struct KeysExhausted {};

// Empties everything: a blank screen of columns x rows with the cursor at column 1, row 1,
// no keys, an empty printer that takes every line, I/O status 0, no exit recorded.
void reset(std::uint32_t columns = 80, std::uint32_t rows = 25);

// ---- Screen ----------------------------------------------------------------------------

// Places the cursor as if earlier output had left it there (1-based); also PLACE_CURSOR.
void set_cursor(std::uint32_t column, std::uint32_t row);
// The byte in a cell (1-based); a blank cell holds ' '.
char cell(std::uint32_t column, std::uint32_t row);
// One row's bytes (1-based) without its trailing blanks.
std::string row_text(std::uint32_t row);
// Every row, each without trailing blanks, top to bottom.
std::vector<std::string> screen();
// Every byte written to the console so far, in order, line ends included as CR LF.
const std::string& console_output();
// The console output cut into lines at CR LF (a last unfinished line is included when
// not empty).
std::vector<std::string> console_lines();
// Number of console write statements (each write/line-end call is one).
std::size_t write_statements();

// ---- Keys ------------------------------------------------------------------------------

// Queues key codes to be read in order; 0 followed by a code is an extended key.
void push_keys(std::string_view codes);
// Queues one extended key: 0, then its scan code.
void push_extended(std::uint8_t scan_code);
// Queues key codes that KEY_WAITING reports only once at least after_lines printer lines
// have been attempted (NEXT_KEY, which waits, takes them at any time).
void push_keys_after_printer_lines(std::size_t after_lines, std::string_view codes);
// Key codes still queued.
std::size_t keys_left();

// ---- Printer ---------------------------------------------------------------------------

// Bytes the printer has taken, in order.
const std::string& printer_bytes();
// Makes the printer refuse the given attempts (1-based count of PRINTER_LINE calls made
// while the I/O status was 0): the bytes are dropped and the status becomes 101.
void refuse_printer_lines(std::initializer_list<std::size_t> attempts);
// Makes the printer refuse every line (a full device) or take every line again.
void refuse_all_printer_lines(bool refuse);
// PRINTER_LINE calls that reached the device (taken or refused).
std::size_t printer_attempts();

// ---- I/O status and process ------------------------------------------------------------

// Sets the shared I/O status directly.
void set_io_status(std::uint16_t status);
// Makes START_UP fail as when the printer cannot be opened, with the given status.
void fail_start_up(std::uint16_t status);
// Makes PRINTER_FINISH fail as when the printer does not confirm the lines, with the status.
void fail_printer_finish(std::uint16_t status);
bool started();
// True once END_PROCESS has run; exit_code() is then the code it ended with.
bool ended();
std::uint8_t exit_code();
// The status shown by the last failure report (0 when none was written).
std::uint16_t failure_report_status();
// True when the printer channel was closed by PRINTER_FINISH or END_PROCESS.
bool printer_closed();

} // namespace fake

#endif
