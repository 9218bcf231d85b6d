// Console screen routines of the library. The drawing routines read and change the screen
// layer's buffer only; OPEN_SCREEN, REFRESH_SCREEN and CLOSE_SCREEN hand over to the layer.
#include <nuvel32/screen.h>

#include <platform/console.h>
#include <platform/screen.h>

#include <algorithm>

namespace nuvel32 {

namespace {

// ========================================================================= cell model ====

constexpr std::uint16_t kBlinkBit = 0x8000;
// A cell holds its attribute in the high byte and its character in the low byte. Within the
// attribute, bits 0 to 3 are the text colour, bits 4 to 6 the background and bit 7 the blink flag,
// which is bit 15 of the whole cell.
constexpr std::uint8_t kTextColourMask = 0xF0; // keeps background and blink
constexpr std::uint8_t kBackColourMask = 0x8F; // keeps text colour and blink
// The forms without a count pass this, the largest value a 16-bit count can hold.
constexpr std::uint16_t kWholeRectangle = 65535;
constexpr std::uint16_t kNoChange = 255; // selector value that leaves a field alone
constexpr std::uint16_t kBlinkOff = 0;
constexpr std::uint16_t kBlinkOn = 1;
// A selector below this limit is a colour to set; from the limit upwards it leaves the background
// as it is. The text colour limit works the same way.
constexpr std::uint16_t kBackColours = 8;
constexpr std::uint16_t kTextColours = 16;
// Probes run from 1 to 254, so 255 is the answer when none of them is refused.
constexpr std::uint16_t kGridProbeLimit = 255;
constexpr std::size_t kMaxText = ShortString::kMaxLength;

// A cell of 0x1741 splits into attribute 0x17 and character 0x41, the letter A.
std::uint8_t attribute_of(std::uint16_t cell) { return static_cast<std::uint8_t>(cell >> 8); }
char character_of(std::uint16_t cell) { return static_cast<char>(cell & 0xFF); }

std::uint16_t make_cell(std::uint8_t attribute, std::uint8_t character) {
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

std::uint16_t with_character(std::uint16_t cell, char c) {
    return make_cell(attribute_of(cell), static_cast<std::uint8_t>(c));
}

// The colour arithmetic of the header, computed in the attribute byte.
std::uint16_t with_text_colour(std::uint16_t cell, std::uint16_t colour) {
    // The colour is added, not masked, so a value above 15 carries into the background bits. On
    // attribute 0x17, colour 4 gives 0x14, while colour 18 gives 0x10 + 0x12 = 0x22, which changes
    // the background to 2 as well. The cast drops a carry out of the byte.
    auto attribute = static_cast<std::uint8_t>((attribute_of(cell) & kTextColourMask) + colour);
    return make_cell(attribute, static_cast<std::uint8_t>(cell));
}

std::uint16_t with_back_colour(std::uint16_t cell, std::uint16_t colour) {
    // The low four bits of the colour survive the cast, so bit 3 lands on the blink flag: on
    // attribute 0x17, colour 1 gives 0x17 again, but colour 9 gives 0x07 | 0x90 = 0x97, which
    // blinks. A blink flag that is already set stays set.
    auto attribute = static_cast<std::uint8_t>((attribute_of(cell) & kBackColourMask) | (colour * 16));
    return make_cell(attribute, static_cast<std::uint8_t>(cell));
}

// The unnamed second parameter is there so that both blink functions fit CellChange and can be
// passed to change_run and change_rectangle like the colour functions.
std::uint16_t with_blink_on(std::uint16_t cell, std::uint16_t) { return cell | kBlinkBit; }
std::uint16_t with_blink_off(std::uint16_t cell, std::uint16_t) { return cell & ~kBlinkBit & 0xFFFF; }

using CellChange = std::uint16_t (*)(std::uint16_t cell, std::uint16_t value);

// The three selectors of the coloured output forms applied to one cell.
struct Selectors {
    // 0 clears the blink flag and 1 sets it; other values leave it alone.
    std::uint16_t blink;
    std::uint16_t background;
    std::uint16_t text_colour;
};

// Values above 255 become 255, which with_selectors leaves without effect, so 300 and 255 mean the
// same.
Selectors capped(std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour) {
    return {std::min(blink, kNoChange), std::min(background, kNoChange), std::min(text_colour, kNoChange)};
}

// The steps touch separate bits, because the range tests keep a background from reaching the blink
// flag and a text colour from carrying into the background. With blink 1, background 255 and text
// colour 14, cell 0x1741 becomes 0x9741 and then 0x9E41; the character stays.
std::uint16_t with_selectors(std::uint16_t cell, const Selectors& s) {
    if (s.blink == kBlinkOff) cell = with_blink_off(cell, 0);
    if (s.blink == kBlinkOn) cell = with_blink_on(cell, 0);
    if (s.background < kBackColours) cell = with_back_colour(cell, s.background);
    if (s.text_colour < kTextColours) cell = with_text_colour(cell, s.text_colour);
    return cell;
}

// ======================================================================= cell address ====
// Addresses are computed in 32 bits, so a position whose 16-bit index would wrap lands
// past the last cell and touches nothing instead of a cell near the top.

std::uint32_t screen_width() { return platform::SCREEN_COLUMNS(); }
std::uint32_t screen_cells() { return screen_width() * platform::SCREEN_ROWS(); }

// Columns and rows count from 0. The column is not compared with the width, so on an 80-column
// screen column 85 of row 2 gives 245, which is column 5 of row 3.
std::uint32_t index_of(std::uint32_t column, std::uint32_t row) { return row * screen_width() + column; }

std::uint32_t cursor_index() {
    std::uint16_t column = 0, row = 0;
    platform::SCREEN_CURSOR(column, row);
    return index_of(column, row);
}

// A position past the last cell reads as 0, so the queries built on this report colour 0, no blink
// and the character with code 0 there.
std::uint16_t read_cell(std::uint32_t index) {
    return index < screen_cells() ? platform::SCREEN_CELLS(static_cast<std::uint16_t>(index)) : 0;
}

// Writes past the last cell are dropped, so callers may pass an index without testing it first.
void write_cell(std::uint32_t index, std::uint16_t cell) {
    if (index < screen_cells()) platform::SCREEN_CELLS(static_cast<std::uint16_t>(index), cell);
}

// Number of cells of a run of count cells from start that lie on the screen.
std::uint32_t run_length(std::uint32_t start, std::uint32_t count) {
    std::uint32_t cells = screen_cells();
    // The test of start comes first because cells - start is unsigned and would wrap to a huge
    // number. With 2000 cells, a run of 20 from 1990 is cut to 10, and a run from 2000 is cut to
    // 0.
    return start < cells ? std::min(count, cells - start) : 0;
}

// Reads a cell, passes it through change and writes it back, so the bits that change keeps are
// preserved. The run follows the cell index and continues on the next row when it passes the right
// edge. A start off the screen gives end equal to start and nothing happens.
void change_run(std::uint32_t start, std::uint32_t count, CellChange change, std::uint16_t value) {
    std::uint32_t end = start + run_length(start, count);
    for (std::uint32_t i = start; i < end; ++i) write_cell(i, change(read_cell(i), value));
}

// Lays length * count characters of text into consecutive cells from start.
void lay_text(std::uint32_t start, TextView text, std::uint32_t count) {
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::uint32_t cells = run_length(start, length * count);
    // The remainder starts the text again after its last character: "AB" with count 3 gives
    // ABABAB. An empty text makes cells 0, so the division by length is not reached. The
    // attributes of the cells are kept.
    for (std::uint32_t k = 0; k < cells; ++k)
        write_cell(start + k, with_character(read_cell(start + k), text[k % length]));
}

// ========================================================================= rectangles ====

struct Rectangle {
    // Both corners belong to the rectangle. The fields are 32 bits wide although callers pass
    // 16-bit values, so the loops in walk can step past an edge of 65535 and end; a 16-bit counter
    // would wrap to 0 and stay within it.
    std::uint32_t left, top, right, bottom;
    // Equal edges are not empty: they make a rectangle one column wide or one row high.
    bool empty() const { return right < left || bottom < top; }
};

// Walks the rectangle in reading order over up to limit positions, calling
// visit(index, step) for each, step counting the positions from 0. Positions past the last
// cell of the screen are walked but not visited.
template <typename Visit>
void walk(const Rectangle& r, std::uint64_t limit, Visit visit) {
    if (r.empty()) return;
    std::uint32_t cells = screen_cells();
    std::uint64_t done = 0;
    // On an 80-column screen, columns 2 to 4 of rows 1 and 2 with limit 5 visit indices 82, 83,
    // 84, 162 and 163 with steps 0 to 4. A limit of 0 visits nothing.
    for (std::uint32_t row = r.top; row <= r.bottom && done < limit; ++row) {
        if (index_of(r.left, row) >= cells) return; // this row and every later one is off screen
        // Steps are also counted for positions that are not visited, so limit counts positions of
        // the rectangle, not cells changed. A right edge beyond the screen width runs on into the
        // cells of the next row.
        for (std::uint32_t column = r.left; column <= r.right && done < limit; ++column, ++done) {
            std::uint32_t index = index_of(column, row);
            // The row test above looks at the left edge alone, so a row that starts on the screen
            // can still run past the last cell.
            if (index < cells) visit(index, done);
        }
    }
}

// Here count is a number of positions in reading order, not of repetitions, and 0 changes nothing.
void change_rectangle(const Rectangle& r, std::uint16_t count, CellChange change, std::uint16_t value) {
    walk(r, count, [&](std::uint32_t index, std::uint64_t) { write_cell(index, change(read_cell(index), value)); });
}

// Probes one dimension of the console grid: moves the console cursor along it until a
// move is refused (see GETTEXTMAXX) and puts the cursor back.
std::uint16_t probe_grid(bool columns) {
    // This is the console's own cursor, apart from the screen layer's cursor that cursor_index
    // reads. Both coordinates are kept because each probe sets both.
    std::uint32_t kept_column = platform::CURSOR_COLUMN();
    std::uint32_t kept_row = platform::CURSOR_ROW();
    std::uint32_t result = kGridProbeLimit;
    for (std::uint32_t probe = 1; probe < kGridProbeLimit; ++probe) {
        // The other coordinate is held at 1 while this one grows.
        if (columns) platform::PLACE_CURSOR(probe, 1);
        else platform::PLACE_CURSOR(1, probe);
        std::uint32_t read = columns ? platform::CURSOR_COLUMN() : platform::CURSOR_ROW();
        // The position read back, not the one asked for, is the result: if the cursor reads 80
        // after a move to 81, the answer is 80.
        if (read != probe) {
            result = read;
            break;
        }
    }
    // Both ways out of the loop pass here, so the cursor is put back whether or not a move was
    // refused.
    platform::PLACE_CURSOR(kept_column, kept_row);
    return static_cast<std::uint16_t>(result);
}

} // namespace

// ====================================================================== cell queries =====

std::uint16_t GETABSOLUTECURSORPOS() { return static_cast<std::uint16_t>(cursor_index()); }

// The result is cut to 16 bits, unlike the index the drawing routines use. On an 80-column screen,
// column 0 of row 820 is index 65600 and comes back as 64.
std::uint16_t GETABSOLUTECURSORPOSXY(std::uint16_t column, std::uint16_t row) {
    return static_cast<std::uint16_t>(index_of(column, row));
}

std::uint16_t GETTEXTCOLOR() { return attribute_of(read_cell(cursor_index())) & 0x0F; }
std::uint16_t GETTEXTCOLORXY(std::uint16_t column, std::uint16_t row) {
    return attribute_of(read_cell(index_of(column, row))) & 0x0F;
}

// The mask 0x07 drops the blink flag, which the shift brings down to bit 3: attribute 0x97 gives 9
// and then background 1.
std::uint16_t GETBACKCOLOR() { return (attribute_of(read_cell(cursor_index())) >> 4) & 0x07; }
std::uint16_t GETBACKCOLORXY(std::uint16_t column, std::uint16_t row) {
    return (attribute_of(read_cell(index_of(column, row))) >> 4) & 0x07;
}

bool GETBLINK() { return (read_cell(cursor_index()) & kBlinkBit) != 0; }
bool GETBLINKXY(std::uint16_t column, std::uint16_t row) {
    // The column is tested against the width here, so column 80 of row 0 on an 80-column screen
    // gives false. The colour queries do not test it and would read the first cell of row 1.
    if (column >= platform::SCREEN_COLUMNS() || row >= platform::SCREEN_ROWS()) return false;
    return (read_cell(index_of(column, row)) & kBlinkBit) != 0;
}

// ================================================================= attribute setters =====

void SETTEXTCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour, std::uint16_t count) {
    change_run(index_of(column, row), count, with_text_colour, colour);
}
void SETTEXTCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour) {
    SETTEXTCOLORXY(column, row, colour, 1);
}
void SETTEXTCOLOR(std::uint16_t colour) { change_run(cursor_index(), 1, with_text_colour, colour); }

void SETBACKCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour, std::uint16_t count) {
    change_run(index_of(column, row), count, with_back_colour, colour);
}
void SETBACKCOLORXY(std::uint16_t column, std::uint16_t row, std::uint16_t colour) {
    SETBACKCOLORXY(column, row, colour, 1);
}
void SETBACKCOLOR(std::uint16_t colour) { change_run(cursor_index(), 1, with_back_colour, colour); }

// The final 0 fills the value parameter of change_run, which the blink functions ignore.
void SETBLINKONXY(std::uint16_t column, std::uint16_t row, std::uint16_t count) {
    change_run(index_of(column, row), count, with_blink_on, 0);
}
void SETBLINKONXY(std::uint16_t column, std::uint16_t row) { SETBLINKONXY(column, row, 1); }
void SETBLINKON() { change_run(cursor_index(), 1, with_blink_on, 0); }

void SETBLINKOFFXY(std::uint16_t column, std::uint16_t row, std::uint16_t count) {
    change_run(index_of(column, row), count, with_blink_off, 0);
}
void SETBLINKOFFXY(std::uint16_t column, std::uint16_t row) { SETBLINKOFFXY(column, row, 1); }
void SETBLINKOFF() { change_run(cursor_index(), 1, with_blink_off, 0); }

// ===================================================================== forced refresh ====

void FORCEUPDATEXY(std::uint16_t column, std::uint16_t row, std::uint16_t count) {
    std::uint32_t start = index_of(column, row);
    std::uint32_t end = start + run_length(start, std::min(std::uint32_t{count}, screen_cells()));
    for (std::uint32_t i = start; i < end; ++i) {
        auto index = static_cast<std::uint16_t>(i);
        // Adding 1 gives an entry a different value whatever it held, since the cast wraps 0xFFFF
        // to 0.
        platform::SHOWN_CELLS(index, static_cast<std::uint16_t>(platform::SHOWN_CELLS(index) + 1));
    }
}

void FORCEUPDATE(std::uint16_t count) {
    std::uint16_t column = 0, row = 0;
    platform::SCREEN_CURSOR(column, row);
    FORCEUPDATEXY(column, row, count);
}

// ===================================================================== showing it ====

void OPEN_SCREEN() { platform::OPEN_SCREEN(); }
void REFRESH_SCREEN(bool send_all) { platform::REFRESH_SCREEN(send_all); }
void CLOSE_SCREEN() { platform::CLOSE_SCREEN(); }

// ================================================================== console grid size ====

std::uint16_t GETTEXTMAXX() { return probe_grid(true); }
std::uint16_t GETTEXTMAXY() { return probe_grid(false); }

// ================================================================ older cell queries =====

char CHAR_VIDEO() { return ' '; }
char CHAR_VIDEOXY(std::uint8_t, std::uint8_t) { return ' '; }
// The text colour is at most 15, so narrowing it to a byte loses nothing.
Byte TXTCOLOR() { return static_cast<std::uint8_t>(GETTEXTCOLOR()); }
Byte TXTCOLORXY(std::uint8_t, std::uint8_t) { return 0; }
Byte BACKCOLOR() { return 0; }
Byte BACKCOLORXY(std::uint8_t, std::uint8_t) { return 0; }
bool LAMP() { return false; }
bool LAMPXY(std::uint8_t, std::uint8_t) { return false; }

// ======================================================================== text output ====

void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t count) {
    if (text.empty() || count == 0) return;
    lay_text(index_of(column, row), text, count);
}
void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text) { OUTTEXTXY(column, row, text, 1); }

// Writes from the screen cursor but does not move it, so a second call starts at the same cell
// unless the cursor is moved in between.
void OUTTEXT(TextView text, std::uint16_t count) {
    std::uint16_t column = 0, row = 0;
    platform::SCREEN_CURSOR(column, row);
    OUTTEXTXY(column, row, text, count);
}
void OUTTEXT(TextView text) { OUTTEXT(text, 1); }

void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t blink, std::uint16_t background,
               std::uint16_t text_colour, std::uint16_t count) {
    if (text.empty() || count == 0) return;
    Selectors selectors = capped(blink, background, text_colour);
    std::uint32_t start = index_of(column, row);
    std::uint32_t end = start + run_length(start, static_cast<std::uint32_t>(text.size()) * count);
    // The attributes are set in a first pass over the same cells that lay_text then fills.
    // lay_text reads each cell again and replaces just the character, so the new attributes
    // survive.
    for (std::uint32_t i = start; i < end; ++i) write_cell(i, with_selectors(read_cell(i), selectors));
    lay_text(start, text, count);
}
void OUTTEXTXY(std::uint16_t column, std::uint16_t row, TextView text, std::uint16_t blink, std::uint16_t background,
               std::uint16_t text_colour) {
    OUTTEXTXY(column, row, text, blink, background, text_colour, 1);
}

void OUTTEXT(TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour,
             std::uint16_t count) {
    std::uint16_t column = 0, row = 0;
    platform::SCREEN_CURSOR(column, row);
    OUTTEXTXY(column, row, text, blink, background, text_colour, count);
}
void OUTTEXT(TextView text, std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour) {
    OUTTEXT(text, blink, background, text_colour, 1);
}

// ============================================================================ reading ====

char GETCHAR() { return character_of(read_cell(cursor_index())); }
char GETCHARXY(std::uint16_t column, std::uint16_t row) { return character_of(read_cell(index_of(column, row))); }

// The string ends early at the last screen cell or at the capacity of ShortString, whichever comes
// first, so it can be shorter than count. It reads on across row ends, and a start off the screen
// gives an empty string.
ShortString GETSTRINGXY(std::uint16_t column, std::uint16_t row, std::uint16_t count) {
    std::uint32_t start = index_of(column, row);
    std::uint32_t length = run_length(start, std::min<std::uint32_t>(count, kMaxText));
    ShortString result;
    for (std::uint32_t k = 0; k < length; ++k) result.push_back(character_of(read_cell(start + k)));
    return result;
}

ShortString GETSTRING(std::uint16_t count) {
    std::uint16_t column = 0, row = 0;
    platform::SCREEN_CURSOR(column, row);
    return GETSTRINGXY(column, row, count);
}

// ============================================================================= cursor ====

void MOVECURSOR(std::int16_t distance) {
    auto cells = static_cast<std::int64_t>(screen_cells());
    // With no cells, the clamp below would have an upper bound under its lower one, and a width of
    // 0 would be a division by zero.
    if (cells == 0) return;
    // The sum is signed and 64 bits wide so that a move before the first cell turns negative and
    // can be clamped to 0. On an 80-column screen, index 5 moved by -10 ends at column 0, row 0,
    // and index 79 moved by 1 ends at column 0, row 1.
    std::int64_t p = static_cast<std::int64_t>(cursor_index()) + distance;
    p = std::clamp<std::int64_t>(p, 0, cells - 1);
    auto width = static_cast<std::int64_t>(screen_width());
    platform::SET_SCREEN_CURSOR(static_cast<std::uint16_t>(p % width), static_cast<std::uint16_t>(p / width));
}

// ========================================================================= rectangles ====

void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom, TextView text,
                std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour, std::uint16_t count) {
    if (text.empty()) return;
    Selectors selectors = capped(blink, background, text_colour);
    // count means repetitions of the text here, so the limit in positions is count times its
    // length: "ABC" with count 2 covers at most 6 positions. The product is formed in 64 bits so
    // that a large count does not wrap.
    std::uint64_t limit = std::uint64_t{count} * text.size();
    walk({left, top, right, bottom}, limit, [&](std::uint32_t index, std::uint64_t step) {
        // The text flows on from row to row instead of starting again: "ABC" in a rectangle two
        // columns wide gives AB, CA, BC. Selectors and character go out in one write, so positions
        // beyond the limit keep their colours too.
        write_cell(index, with_character(with_selectors(read_cell(index), selectors), text[step % text.size()]));
    });
}
void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom, TextView text,
                std::uint16_t blink, std::uint16_t background, std::uint16_t text_colour) {
    WINDOWSSTR(left, top, right, bottom, text, blink, background, text_colour, kWholeRectangle);
}
void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom, TextView text,
                std::uint16_t count) {
    // Three kNoChange selectors make with_selectors return the cell as it was, so only the
    // characters change.
    WINDOWSSTR(left, top, right, bottom, text, kNoChange, kNoChange, kNoChange, count);
}
void WINDOWSSTR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom, TextView text) {
    WINDOWSSTR(left, top, right, bottom, text, kNoChange, kNoChange, kNoChange, kWholeRectangle);
}

void WINDOWSTEXTCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                      std::uint16_t colour, std::uint16_t count) {
    // count is in positions here, whereas WINDOWSSTR multiplies its count by the text length. The
    // same holds for the background and blink forms below.
    change_rectangle({left, top, right, bottom}, count, with_text_colour, std::min(colour, kNoChange));
}
void WINDOWSTEXTCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                      std::uint16_t colour) {
    WINDOWSTEXTCOLOR(left, top, right, bottom, colour, kWholeRectangle);
}

void WINDOWSBACKCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                      std::uint16_t colour, std::uint16_t count) {
    change_rectangle({left, top, right, bottom}, count, with_back_colour, std::min(colour, kNoChange));
}
void WINDOWSBACKCOLOR(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                      std::uint16_t colour) {
    WINDOWSBACKCOLOR(left, top, right, bottom, colour, kWholeRectangle);
}

void WINDOWSBLINKON(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                    std::uint16_t count) {
    change_rectangle({left, top, right, bottom}, count, with_blink_on, 0);
}
void WINDOWSBLINKON(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
    WINDOWSBLINKON(left, top, right, bottom, kWholeRectangle);
}

void WINDOWSBLINKOFF(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                     std::uint16_t count) {
    change_rectangle({left, top, right, bottom}, count, with_blink_off, 0);
}
void WINDOWSBLINKOFF(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
    WINDOWSBLINKOFF(left, top, right, bottom, kWholeRectangle);
}

// ============================================================= UTF-8 to code page 850 ====

namespace {

// Stands both for malformed input and for a well-formed character that CODE_PAGE_BYTE does not
// find.
constexpr char kUnmappable = '?';

// The lowest and highest second byte that a lead byte allows in well-formed UTF-8: the
// limits rule out overlong forms, surrogates and code points past U+10FFFF.
struct LeadByte {
    std::size_t length; // 0: not a lead byte
    // Both are 0 and unused when length is 0 or 1.
    unsigned char second_low, second_high;
};

LeadByte lead_byte(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms; they reach the last
    // line, as do lone continuation bytes and 0xF5 upwards.
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    // This must come before the general three-byte range, which includes 0xED and would let the
    // surrogates from U+D800 through.
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Decodes the character at the start of a non-empty text into code_point (valid true) and
// gives the number of bytes it takes. A malformed sequence gives valid false and the
// length of its well-formed beginning (at least 1 byte): those bytes stand for one "?".
std::size_t next_code_point(std::string_view text, char32_t& code_point, bool& valid) {
    // The cast matters because char may be signed, and bytes from 0x80 would then compare as
    // negative numbers.
    const auto first = static_cast<unsigned char>(text[0]);
    const LeadByte lead = lead_byte(first);
    valid = false;
    if (lead.length == 0) return 1;
    if (lead.length == 1) {
        valid = true;
        code_point = first;
        return 1;
    }
    // The shift leaves the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    code_point = first & (0x7FU >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        // The text ends inside the sequence; the i bytes that are there are used up together.
        if (i >= text.size()) return i;
        const auto b = static_cast<unsigned char>(text[i]);
        const bool in_range = i == 1 ? b >= lead.second_low && b <= lead.second_high : b >= 0x80 && b <= 0xBF;
        // The offending byte is not counted, so it is decoded afresh as the start of the next
        // character: E2 82 41 gives one "?" for the first two bytes and then the letter A.
        if (!in_range) return i;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 =
        // 0xE9.
        code_point = (code_point << 6U) | (b & 0x3FU);
    }
    valid = true;
    return lead.length;
}

} // namespace

ShortString UTF8_TO_CP850(std::string_view utf8) {
    ShortString result;
    // The result stops at the capacity of ShortString and the rest of the input is dropped without
    // a sign. The loop ends in any case, because next_code_point uses at least one byte.
    while (!utf8.empty() && result.size() < ShortString::kMaxLength) {
        char32_t code_point = 0;
        bool valid = false;
        const std::size_t used = next_code_point(utf8, code_point, valid);
        unsigned char byte = 0;
        // valid is tested first, so the partial code point of a malformed sequence is not looked
        // up. One byte is added per decoded character, so the result can be shorter than the
        // input.
        result.push_back(valid && platform::CODE_PAGE_BYTE(code_point, byte) ? static_cast<char>(byte) : kUnmappable);
        utf8.remove_prefix(used);
    }
    return result;
}

} // namespace nuvel32
