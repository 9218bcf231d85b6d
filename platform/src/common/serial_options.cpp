// Reading the settings of a serial line from a printer name.
#include "serial_options.h"

#include "ascii_case.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Turns the settings part of a printer name into optional line settings, and answers a few
// questions about speeds and names. Both parsers cut the text into views and pass each value to a
// small reader that returns nullopt for anything it does not take; set_once stores what was read.
// One bad value makes the whole parse nullopt, so a caller gets no half-read settings. The two
// written forms share the readers for bits and stop bits but spell parity and flow differently.
// Nothing is kept between calls.
constexpr std::array<std::uint32_t, 30> kStandardBauds = {
    50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};

struct ShortBaud {
    std::string_view written;
    std::uint32_t baud;
};

// The speeds the mode command takes by their first two digits.
constexpr std::array<ShortBaud, 9> kShortBauds = {{
    {"11", 110},
    {"15", 150},
    {"30", 300},
    {"60", 600},
    {"12", 1200},
    {"24", 2400},
    {"48", 4800},
    {"96", 9600},
    {"19", 19200},
}};

// The length of 4000000, the largest standard speed. It also keeps number() at 9999999 or less, so
// its sum cannot overflow 32 bits.
constexpr std::size_t kLongestBaud = 7;
constexpr char kModeSeparator = ',';

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Takes digits alone: a sign, a space or an eighth character gives nullopt. Leading zeros count
// towards the length, so 0009600 reads as 9600 but 00009600 is refused.
std::optional<std::uint32_t> number(std::string_view text) {
    if (text.empty() || text.size() > kLongestBaud || !std::all_of(text.begin(), text.end(), is_digit)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    return value;
}

std::optional<std::uint32_t> baud_of(std::string_view text) {
    const std::optional<std::uint32_t> value = number(text);
    if (!value || !is_standard_baud(*value)) return std::nullopt;
    return value;
}

// The whole text must match, so 08 is refused; for "8" the character difference '8' - '0' gives 8.
std::optional<int> bits_of(std::string_view text) {
    if (text == "7" || text == "8") return text[0] - '0';
    return std::nullopt;
}

std::optional<int> stop_of(std::string_view text) {
    if (text == "1" || text == "2") return text[0] - '0';
    return std::nullopt;
}

std::optional<SerialParity> parity_of(std::string_view text) {
    if (ascii::equal_ignoring_case(text, "none")) return SerialParity::none;
    if (ascii::equal_ignoring_case(text, "even")) return SerialParity::even;
    if (ascii::equal_ignoring_case(text, "odd")) return SerialParity::odd;
    return std::nullopt;
}

std::optional<SerialFlow> flow_of(std::string_view text) {
    if (ascii::equal_ignoring_case(text, "none")) return SerialFlow::none;
    if (ascii::equal_ignoring_case(text, "xonxoff")) return SerialFlow::xonxoff;
    if (ascii::equal_ignoring_case(text, "rtscts")) return SerialFlow::rtscts;
    if (ascii::equal_ignoring_case(text, "dtrdsr")) return SerialFlow::dtrdsr;
    return std::nullopt;
}

// Sets `field` from `text` once; false when it was set before or the value is not one it
// takes.
template <typename T, typename Read>
bool set_once(std::optional<T>& field, std::string_view text, Read read) {
    // A second value is refused even when it equals the first, as in bits=8+bits=8.
    if (field) return false;
    field = read(text);
    return field.has_value();
}

bool set_option(SerialOptions& options, std::string_view name, std::string_view value) {
    if (ascii::equal_ignoring_case(name, "baud")) return set_once(options.baud, value, baud_of);
    if (ascii::equal_ignoring_case(name, "bits")) return set_once(options.bits, value, bits_of);
    if (ascii::equal_ignoring_case(name, "parity")) return set_once(options.parity, value, parity_of);
    if (ascii::equal_ignoring_case(name, "stop")) return set_once(options.stop, value, stop_of);
    if (ascii::equal_ignoring_case(name, "flow")) return set_once(options.flow, value, flow_of);
    return false;
}

// The short forms are looked up first. None of them is itself a standard speed, so this hides no
// full one: 96 gives 9600, while 50 matches no row and is read in full as 50.
std::optional<std::uint32_t> mode_baud_of(std::string_view text) {
    for (const ShortBaud& row : kShortBauds) {
        if (text == row.written) return row.baud;
    }
    return baud_of(text);
}

std::optional<SerialParity> mode_parity_of(std::string_view text) {
    if (ascii::equal_ignoring_case(text, "n")) return SerialParity::none;
    if (ascii::equal_ignoring_case(text, "e")) return SerialParity::even;
    if (ascii::equal_ignoring_case(text, "o")) return SerialParity::odd;
    return std::nullopt;
}

// There is no letter for dtrdsr, so this form cannot ask for it; the name=value form can.
std::optional<SerialFlow> mode_flow_of(std::string_view text) {
    if (ascii::equal_ignoring_case(text, "n")) return SerialFlow::none;
    if (ascii::equal_ignoring_case(text, "x")) return SerialFlow::xonxoff;
    if (ascii::equal_ignoring_case(text, "p")) return SerialFlow::rtscts;
    return std::nullopt;
}

// The next field of `text` up to `separator`, taken off the front.
std::string_view take_field(std::string_view& text, char separator) {
    const std::size_t end = text.find(separator);
    const std::string_view field = text.substr(0, end);
    // The npos case needs its own branch: npos + 1 wraps to 0 and would hand back the same text
    // again. Once the text is used up, further calls give empty fields.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return field;
}

bool is_scheme_character(char c) { return is_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; }

} // namespace

bool is_standard_baud(std::uint32_t baud) {
    return std::find(kStandardBauds.begin(), kStandardBauds.end(), baud) != kStandardBauds.end();
}

std::optional<SerialOptions> parse_serial_options(std::string_view text) {
    SerialOptions options;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("+&");
        const std::string_view option = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Splits at the first '='; a further one stays in the value, where no reader accepts it.
        // An empty option, as between the separators of "bits=8++stop=1", has no '=' and fails
        // here.
        const std::size_t equals = option.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        if (!set_option(options, option.substr(0, equals), option.substr(equals + 1))) return std::nullopt;
        // The loop would otherwise end on the emptied text and accept "baud=9600+".
        if (end != std::string_view::npos && text.empty()) return std::nullopt; // a separator with nothing after it
    }
    return options;
}

std::optional<SerialOptions> parse_mode_options(std::string_view text) {
    if (text.empty()) return std::nullopt;
    SerialOptions options;
    // A braced list is evaluated from left to right, so the calls take the fields in written
    // order. For "9600,n,8,1" the fifth field is empty and flow stays unset.
    const std::string_view fields[] = {take_field(text, kModeSeparator), take_field(text, kModeSeparator),
                                       take_field(text, kModeSeparator), take_field(text, kModeSeparator),
                                       take_field(text, kModeSeparator)};
    if (!text.empty()) return std::nullopt; // more fields than the form has
    const bool all_read = (fields[0].empty() || set_once(options.baud, fields[0], mode_baud_of)) &&
                          (fields[1].empty() || set_once(options.parity, fields[1], mode_parity_of)) &&
                          (fields[2].empty() || set_once(options.bits, fields[2], bits_of)) &&
                          (fields[3].empty() || set_once(options.stop, fields[3], stop_of)) &&
                          (fields[4].empty() || set_once(options.flow, fields[4], mode_flow_of));
    // Text such as ",,," sets nothing and is refused, whereas parse_serial_options accepts empty
    // text as no settings.
    if (!all_read || options == SerialOptions{}) return std::nullopt;
    return options;
}

std::optional<std::string> linux_name_of_windows_device(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (ascii::equal_ignoring_case(name, "prn")) return "/dev/lp0";
    if (ascii::equal_ignoring_case(name, "aux")) return "/dev/ttyS0";
    // The length is checked before name[3] is read, and it also keeps out COM10; the digit range
    // keeps out COM0.
    if (name.size() != 4 || name[3] < '1' || name[3] > '9') return std::nullopt;
    // Windows counts these ports from 1 and Linux from 0: "COM3:" loses its colon, '3' becomes
    // '2', and the result is /dev/ttyS2.
    const char index = static_cast<char>(name[3] - 1);
    if (ascii::equal_ignoring_case(name.substr(0, 3), "com")) return std::string("/dev/ttyS") + index;
    if (ascii::equal_ignoring_case(name.substr(0, 3), "lpt")) return std::string("/dev/lp") + index;
    return std::nullopt;
}

// Only the text before the first colon is judged. "COM1:9600" has the shape of a scheme too and
// gives true, so this function alone does not tell a device name from a foreign scheme.
bool has_unknown_scheme(std::string_view name) {
    if (name.empty() || !is_letter(name[0])) return false;
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = name.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_character)) return false;
    for (std::string_view known : {"socket", "cups", "printer", "serial"}) {
        if (ascii::equal_ignoring_case(scheme, known)) return false;
    }
    return true;
}

} // namespace platform
