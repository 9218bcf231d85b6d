// Console screen routines: reading and changing the character cells, colours and blink of
// an off-screen buffer, at positions, over runs of cells and over rectangles. The drawing
// routines never write to the console: a program sets the screen up with OPEN_SCREEN, shows
// the changes with REFRESH_SCREEN and hands the terminal back with CLOSE_SCREEN.
// MOVECURSOR is the one routine with a visible effect: it moves the visible cursor at once.
// Texts to write are taken as TextView (any standard text; the first 255 characters count).
//
// Cells and attributes
//   A cell is 16 bits: the character in the low byte, the text attribute in the high byte.
//   Attribute bits 0-3 are the text colour (0..15), bits 4-6 the background (0..7), bit 7
//   blink. Columns, rows and counts are std::uint16_t, as is the cell index they make
//   (a screen holds fewer than 32760 cells). Columns and rows count from 0; the cell index
//   of (column, row) is row * width + column, so a column at or past the width lands on a
//   following row (on an 80-column screen (80, 0) is the cell (0, 1)).
//
// Runs
//   A run is count consecutive cells in reading order from a start cell, continuing at
//   column 0 of the next row. No routine touches a cell past the last cell of the screen:
//   a run that would pass it ends there. A count of 0 changes nothing.
//
// Colour arithmetic
//   Setting a text colour makes the attribute (attribute AND 0xF0) + colour; setting a
//   background makes it (attribute AND 0x8F) OR (colour * 16). Both are computed in the
//   attribute byte: the result is kept modulo 256 and the character byte never changes.
//   So a text colour from 16 up also changes the background and blink bits (0x07 with
//   colour 0x1E gives 0x1E; 0xF0 with colour 0x20 gives 0x10), and a background from 8 up
//   also sets the blink bit but never clears it (colour 9 on 0x0F gives 0x9F; colour 16
//   gives colour * 16 = 256, whose low byte 0 only clears the background).
#ifndef NUVEL32_SCREEN_H
#define NUVEL32_SCREEN_H

#include <nuvel32/export.h>

#include <cstdint>
#include <string_view>

#include <nuvel32/byte.h>
#include <nuvel32/short_string.h>

namespace nuvel32 {

// ---- Cell addresses and queries --------------------------------------------------------

// Cell index of the screen cursor, and of (column, row): row * width + column (16-bit).
[[nodiscard]] NUVEL32_API std::uint16_t GETABSOLUTECURSORPOS();
[[nodiscard]] NUVEL32_API std::uint16_t GETABSOLUTECURSORPOSXY(std::uint16_t column, std::uint16_t row);

// Text colour (0..15) of the cursor cell, or of the cell at (column, row).
[[nodiscard]] NUVEL32_API std::uint16_t GETTEXTCOLOR();
[[nodiscard]] NUVEL32_API std::uint16_t GETTEXTCOLORXY(std::uint16_t column, std::uint16_t row);
// Background colour (0..7, without the blink bit).
[[nodiscard]] NUVEL32_API std::uint16_t GETBACKCOLOR();
[[nodiscard]] NUVEL32_API std::uint16_t GETBACKCOLORXY(std::uint16_t column, std::uint16_t row);
// The blink bit. GETBLINKXY is false for a column or row outside the screen.
[[nodiscard]] NUVEL32_API bool GETBLINK();
[[nodiscard]] NUVEL32_API bool GETBLINKXY(std::uint16_t column, std::uint16_t row);

// ---- Attribute setters (the characters stay unchanged) ---------------------------------

NUVEL32_API void SETTEXTCOLOR(std::uint16_t colour);
NUVEL32_API void SETTEXTCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour);
NUVEL32_API void SETTEXTCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour, std::uint16_t count);
NUVEL32_API void SETBACKCOLOR(std::uint16_t colour);
NUVEL32_API void SETBACKCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour);
NUVEL32_API void SETBACKCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour, std::uint16_t count);
NUVEL32_API void SETBLINKON();
NUVEL32_API void SETBLINKONXY(std::uint16_t column, std::uint16_t row);
NUVEL32_API void SETBLINKONXY(std::uint16_t column, std::uint16_t row, std::uint16_t count);
NUVEL32_API void SETBLINKOFF();
NUVEL32_API void SETBLINKOFFXY(std::uint16_t column, std::uint16_t row);
NUVEL32_API void SETBLINKOFFXY(std::uint16_t column, std::uint16_t row, std::uint16_t count);

// ---- Forced refresh --------------------------------------------------------------------

// Marks a run of count cells (at most the whole screen) to be sent again at the next
// refresh, by changing the shown copy of each (its value plus 1, 65535 becoming 0).
NUVEL32_API void FORCEUPDATEXY(std::uint16_t column, std::uint16_t row, std::uint16_t count);
NUVEL32_API void FORCEUPDATE(std::uint16_t count);

// ---- Showing the screen ----------------------------------------------------------------
// OPEN_SCREEN sets the off-screen buffer up at the window's size (80 by 25 without a
// terminal) and takes the terminal over; REFRESH_SCREEN sends the cells that changed
// (every cell when send_all is true; nothing without a terminal); CLOSE_SCREEN puts back
// what OPEN_SCREEN changed and leaves the picture in place with the cursor at the start of
// the line below it (below the lowest shown row that holds a cell other than the blank), so
// the program's next output follows the picture. An ending program,
// a signal or Ctrl+Z put the terminal back as well.
NUVEL32_API void OPEN_SCREEN();
NUVEL32_API void REFRESH_SCREEN(bool send_all = false);
NUVEL32_API void CLOSE_SCREEN();

// ---- Console grid size -----------------------------------------------------------------

// Columns (rows) of the console's whole character grid, found by probing with the console
// cursor: 1..253, or 255 for a grid of 254 or more. The console cursor ends where it was.
[[nodiscard]] NUVEL32_API std::uint16_t GETTEXTMAXX();
[[nodiscard]] NUVEL32_API std::uint16_t GETTEXTMAXY();

// ---- Older cell queries (fixed values but for TXTCOLOR) ---------------------------------

[[nodiscard]] NUVEL32_API char CHAR_VIDEO();                                        // always the space
[[nodiscard]] NUVEL32_API char CHAR_VIDEOXY(std::uint8_t column, std::uint8_t row); // always the space
[[nodiscard]] NUVEL32_API Byte TXTCOLOR();                                          // text colour of the cursor cell
[[nodiscard]] NUVEL32_API Byte TXTCOLORXY(std::uint8_t column, std::uint8_t row);   // always 0
[[nodiscard]] NUVEL32_API Byte BACKCOLOR();                                         // always 0
[[nodiscard]] NUVEL32_API Byte BACKCOLORXY(std::uint8_t column, std::uint8_t row);  // always 0
[[nodiscard]] NUVEL32_API bool LAMP();                                              // always false
[[nodiscard]] NUVEL32_API bool LAMPXY(std::uint8_t column, std::uint8_t row);       // always false

// ---- Text output -----------------------------------------------------------------------
// Text is laid into cells, not printed: every byte (CR, LF, tab, bell included) becomes
// the character of one cell, and the text continues at column 0 of the next row past the
// last column. Nothing scrolls, and the screen cursor never moves: the OUTTEXT forms write
// at the screen cursor, so two calls in a row write at the same place. Whatever would fall
// past the last cell of the screen is dropped.

// Writes the text count times in a row from (column, row); attributes stay as they are.
NUVEL32_API void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t count);
NUVEL32_API void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text);
NUVEL32_API void OUTTEXT(TextView text, std::uint16_t count);
NUVEL32_API void OUTTEXT(TextView text);

// The coloured forms also apply three selectors to every cell written:
//   blink: 0 clears the blink bit, 1 sets it, anything else leaves it;
//   background: 0..7 sets it, 8 and above leave it;
//   text colour: 0..15 sets it, 16 and above leave it.
// 255 in all three leaves the attributes as they are.
NUVEL32_API void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t blink,
                           std::uint16_t background, std::uint16_t text_colour, std::uint16_t count);
NUVEL32_API void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t blink,
                           std::uint16_t background, std::uint16_t text_colour);
NUVEL32_API void OUTTEXT(TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour,
                         std::uint16_t count);
NUVEL32_API void OUTTEXT(TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour);

// ---- Text in UTF-8 ---------------------------------------------------------------------

// The text in the screen's code page 850, ready for the output routines above: each
// character of the UTF-8 text becomes the byte whose glyph shows it (ASCII as it is, é 130,
// ─ 196, █ 219); a character the code page has no glyph for, and each malformed sequence,
// becomes "?". The result is cut at 255 characters.
[[nodiscard]] NUVEL32_API ShortString UTF8_TO_CP850(std::string_view utf8);

// ---- Reading ---------------------------------------------------------------------------

[[nodiscard]] NUVEL32_API char GETCHAR();
[[nodiscard]] NUVEL32_API char GETCHARXY(std::uint16_t column, std::uint16_t row);
// The characters of a run of count cells (at most 255), shorter when the run reaches the
// last cell of the screen.
[[nodiscard]] NUVEL32_API ShortString GETSTRINGXY(std::uint16_t column, std::uint16_t row, std::uint16_t count);
[[nodiscard]] NUVEL32_API ShortString GETSTRING(std::uint16_t count);

// ---- Cursor ----------------------------------------------------------------------------

// Moves the screen cursor by distance cells in reading order, kept between the first and
// the last cell of the screen, and the visible cursor with it.
NUVEL32_API void MOVECURSOR(std::int16_t distance);

// ---- Rectangles ------------------------------------------------------------------------
// A rectangle is left, top, right, bottom, both corners included; right < left or
// bottom < top makes it empty. It is walked in reading order, wrapping at its own right
// edge. The count is how often WINDOWSSTR repeats its text, or how many cells the other
// routines change; the forms without one use 65535, which covers any rectangle. The screen
// cursor does not move.

// Flows the text through the rectangle, repeated up to count times (continuing where the
// previous repetition ended), every cell written with the selectors of the coloured
// OUTTEXTXY; stops when the rectangle is full. Selectors above 255 count as 255.
NUVEL32_API void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                            TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour,
                            std::uint16_t count);
NUVEL32_API void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                            TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour);
NUVEL32_API void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                            TextView text, std::uint16_t count);
NUVEL32_API void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                            TextView text);

// Set the text colour, the background or the blink bit of up to count cells of the
// rectangle. The colour (capped at 255) goes into the colour arithmetic above as it is:
// 255 does not mean "unchanged".
NUVEL32_API void WINDOWSTEXTCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                  std::uint16_t colour, std::uint16_t count);
NUVEL32_API void WINDOWSTEXTCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                  std::uint16_t colour);
NUVEL32_API void WINDOWSBACKCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                  std::uint16_t colour, std::uint16_t count);
NUVEL32_API void WINDOWSBACKCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                  std::uint16_t colour);
NUVEL32_API void WINDOWSBLINKON(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                std::uint16_t count);
NUVEL32_API void WINDOWSBLINKON(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom);
NUVEL32_API void WINDOWSBLINKOFF(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                                 std::uint16_t count);
NUVEL32_API void WINDOWSBLINKOFF(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom);

} // namespace nuvel32

#endif
