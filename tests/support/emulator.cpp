// The libvterm emulator behind the tests' screens (see emulator.h).
#include <support/emulator.h>

#include <cstdint>

extern "C" {
#include <vterm.h>
}

namespace support {

namespace {

// Passes bytes to a libvterm terminal, then reads cells from its screen layer and the cursor and
// pen from its state layer, turning code points into UTF-8 and colours into RGB. The screen
// belongs to the terminal, so the destructor frees only the terminal. Replies to queries come back
// through a static C callback that recovers the object from its user pointer. The stored row and
// column counts bound the loops that read the screen, so they must follow each resize.
constexpr std::uint32_t kWideContinuation = 0xFFFFFFFFu;

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // The lead byte carries the high bits and each following byte six more: U+00E9 becomes
        // 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Colour to_colour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    Colour result;
    // The default and indexed flags are read before the conversion below, which rewrites the
    // colour as plain RGB and loses them. The colour is a copy, so the caller's cell keeps its
    // own.
    result.is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) result.index = colour.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
    return result;
}

} // namespace

Emulator::Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // libvterm keeps this pointer for its replies, so the object must stay at one address; the
    // deleted copy operations help keep it so.
    vterm_output_set_callback(vt_, &Emulator::on_output, this);
}

Emulator::~Emulator() { vterm_free(vt_); }

void Emulator::on_output(const char* bytes, std::size_t length, void* self) {
    auto* emulator = static_cast<Emulator*>(self);
    // Replies are dropped until a callback is set. The view covers libvterm's own buffer, so a
    // callback that needs the bytes later must copy them.
    if (emulator->answer_) emulator->answer_(std::string_view(bytes, length));
}

void Emulator::feed(std::string_view bytes) {
    // The parser keeps its state between calls, so an escape sequence may be split over two feeds.
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void Emulator::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

std::string Emulator::row(int r) const {
    std::string text;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        // The second column of a double-width character holds this marker instead of text.
        // Skipping it means that string positions after such a character no longer equal columns.
        if (cell.chars[0] == kWideContinuation) continue;
        if (cell.chars[0] == 0) {
            // A cell never written becomes a space, which keeps later text in its column.
            text.push_back(' ');
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(text, cell.chars[i]);
    }
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
    // erased. Spaces the program itself wrote at the end go too.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> Emulator::screen() const {
    std::vector<std::string> rows;
    for (int r = 0; r < rows_; ++r) rows.push_back(row(r));
    return rows;
}

std::string Emulator::screen_text() const {
    std::string text;
    for (int r = 0; r < rows_; ++r) {
        text += row(r);
        text += '\n';
    }
    return text;
}

Cell Emulator::cell(int r, int c) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &raw);
    Cell cell;
    if (raw.chars[0] == 0) {
        cell.text.push_back(' ');
    } else {
        // Stops at the first zero, or after the array's full length when combining characters fill
        // it. The second column of a wide character gives empty text, not a space.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0 && raw.chars[i] != kWideContinuation; ++i)
            append_utf8(cell.text, raw.chars[i]);
    }
    cell.fg = to_colour(screen_, raw.fg, true);
    cell.bg = to_colour(screen_, raw.bg, false);
    cell.bold = raw.attrs.bold != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.italic = raw.attrs.italic != 0;
    cell.width = raw.width;
    return cell;
}

Position Emulator::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

bool Emulator::pen_is_default() const {
    VTermValue fg{}, bg{}, blink{};
    VTermState* state = vterm_obtain_state(vt_);
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    // The colours are tested unconverted, so an explicit colour that merely looks like the default
    // does not count as default.
    return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) && !blink.boolean;
}

} // namespace support
