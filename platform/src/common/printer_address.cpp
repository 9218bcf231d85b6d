// Reading the forms of a printer name.
#include "printer_address.h"

#include "ascii_case.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Every prefix is matched with its punctuation, so "socket:host" without the slashes is read as an
// ordinary path.
constexpr std::string_view kSocketScheme = "socket://";
constexpr std::string_view kLpdScheme = "lpd://";
constexpr std::string_view kLpdDefaultPort = "515";
constexpr std::string_view kIppScheme = "ipp://";
constexpr std::string_view kIppsScheme = "ipps://";
constexpr std::string_view kIppDefaultPort = "631";
constexpr std::string_view kPathForbidden = "\\?#'\"";
constexpr std::size_t kLongestPath = 255;
constexpr std::string_view kCupsScheme = "cups:";
constexpr std::string_view kPrinterScheme = "printer:";
constexpr std::string_view kSerialScheme = "serial:";
constexpr std::string_view kComPort = "com";
constexpr std::size_t kModeFormPrefix = 5; // "COMn:"
constexpr char kSerialOptionsStart = '?';
constexpr std::string_view kQueueForbidden = "/\\?#'\"";
// Windows names its queues with blanks ("Front Desk") and a queue shared by another computer
// as \\SERVER\NAME: printer: takes both, cups: keeps to CUPS names.
constexpr std::string_view kSystemQueueForbidden = "/?#'\"";
constexpr std::string_view kHostForbidden = "/@[]?#"; // and ":" outside brackets, split off first
constexpr std::uint32_t kHighestPort = 65535;
// Five digits hold 65535 and keep the sum in is_port at 99999 or less, so it cannot overflow 32
// bits.
constexpr std::size_t kLongestPort = 5;
constexpr std::size_t kLongestQueue = 127;

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ascii::equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading zeros count towards the length: "00080" passes as 80, "000080" is refused. Port 0 is
// refused too.
bool is_port(std::string_view text) {
    if (text.empty() || text.size() > kLongestPort || !std::all_of(text.begin(), text.end(), is_digit)) {
        return false;
    }
    std::uint32_t value = 0;
    for (char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    return value >= 1 && value <= kHighestPort;
}

// A printable byte (not blank) that is none of `forbidden`.
bool printable_except(char c, std::string_view forbidden) {
    return c > ' ' && c != 0x7f && forbidden.find(c) == std::string_view::npos;
}

// True for an empty text, so callers have to refuse an empty host or path themselves.
bool all_printable_except(std::string_view text, std::string_view forbidden) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return printable_except(c, forbidden); });
}

PrinterAddress malformed() { return {PrinterForm::malformed, {}, {}, {}}; }

// Reads HOST[:PORT] for the lpd and ipp forms too, which pass their own default port and then
// replace the form in the result. Just one closing "/" is dropped; a second one stays in the host
// or port and makes the address malformed.
PrinterAddress parse_socket(std::string_view rest, std::string_view default_port = kRawPrinterPort) {
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host;
    std::string_view after_host;
    // "[fe80::1]:9101" gives the host "fe80::1" and leaves ":9101" for the port check. Brackets
    // must hold a colon, so "[myhost]" is malformed.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return malformed();
        host = rest.substr(1, close - 1);
        after_host = rest.substr(close + 1);
        if (host.find(':') == std::string_view::npos || !all_printable_except(host, kHostForbidden)) {
            return malformed();
        }
    } else {
        // The first colon ends the host. An IPv6 address without brackets therefore fails:
        // "fe80::1" splits into "fe80" and "::1", and ":1" is no port.
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        after_host = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
        if (!all_printable_except(host, kHostForbidden)) return malformed();
    }
    if (host.empty()) return malformed();
    std::string_view port = default_port;
    if (!after_host.empty()) {
        // Refuses text straight after the bracket, as in "[::1]9100", and a colon with no port
        // behind it.
        if (after_host.front() != ':' || !is_port(after_host.substr(1))) return malformed();
        port = after_host.substr(1);
    }
    return {PrinterForm::socket, std::string(host), std::string(port), {}};
}

// A queue name; `inner_blanks` allows blanks between its words.
PrinterAddress parse_queue(std::string_view queue, std::string_view forbidden, bool inner_blanks) {
    const auto allowed = [&](char c) { return printable_except(c, forbidden) || (inner_blanks && c == ' '); };
    // Blanks at either end are refused even when `inner_blanks` is set; that flag admits them only
    // between other characters.
    if (queue.empty() || queue.size() > kLongestQueue || queue.front() == ' ' || queue.back() == ' ' ||
        !std::all_of(queue.begin(), queue.end(), allowed)) {
        return malformed();
    }
    return {PrinterForm::queue, std::string(queue), {}, {}};
}

// serial:PATH?OPTIONS: a path of printable bytes, then the settings. The settings are
// nullopt when either does not follow the form.
PrinterAddress parse_serial(std::string_view rest) {
    // The first "?" ends the path, so a path cannot contain one. Without any, `start` is npos and
    // substr takes the whole text.
    const std::size_t start = rest.find(kSerialOptionsStart);
    const std::string_view path = rest.substr(0, start);
    std::optional<SerialOptions> settings;
    if (!path.empty() && all_printable_except(path, "")) {
        settings = start == std::string_view::npos ? SerialOptions{} : parse_serial_options(rest.substr(start + 1));
    }
    // The form stays serial even when the path or options are wrong; callers must test `serial`
    // for nullopt, not only look for malformed.
    return {PrinterForm::serial, std::string(path), {}, {}, settings};
}

// COM1: to COM9: followed by anything: the mode command's form.
bool is_mode_form(std::string_view text) {
    // The length test comes first so that text[3] and text[4] exist. It also demands something
    // after the colon: "COM1:" alone is a path, and so is "COM10:9600", whose fifth character is
    // "0".
    return text.size() > kModeFormPrefix && starts_with_any_case(text, kComPort) && text[3] >= '1' && text[3] <= '9' &&
           text[4] == ':';
}

// HOST[:PORT]/QUEUE of an LPD print server.
PrinterAddress parse_lpd(std::string_view rest) {
    // For a bracketed host the search starts at "]", so a slash inside the brackets is not taken
    // for the separator. "[::1]:515/lp" splits into "[::1]:515" and "lp". With no "]" the search
    // starts at npos, finds nothing and the address is malformed.
    const std::size_t slash = rest.find('/', rest.empty() || rest.front() != '[' ? 0 : rest.find(']'));
    if (slash == std::string_view::npos) return malformed();
    PrinterAddress address = parse_socket(rest.substr(0, slash), kLpdDefaultPort);
    const PrinterAddress queue = parse_queue(rest.substr(slash + 1), kQueueForbidden, false);
    if (address.form == PrinterForm::malformed || queue.form == PrinterForm::malformed) return malformed();
    address.form = PrinterForm::lpd;
    // parse_queue returns the queue in `name`, which here already holds the host, so it moves to
    // `path`.
    address.path = queue.name;
    return address;
}

// HOST[:PORT]/PATH of an IPP printer.
PrinterAddress parse_ipp(std::string_view rest, PrinterForm form) {
    const std::size_t slash = rest.find('/', rest.empty() || rest.front() != '[' ? 0 : rest.find(']'));
    if (slash == std::string_view::npos) return malformed();
    PrinterAddress address = parse_socket(rest.substr(0, slash), kIppDefaultPort);
    const std::string_view path = rest.substr(slash);
    if (address.form == PrinterForm::malformed || path.size() < 2 || path.size() > kLongestPath ||
        !all_printable_except(path, kPathForbidden)) {
        return malformed();
    }
    address.form = form;
    address.path = std::string(path);
    return address;
}

} // namespace

PrinterAddress parse_printer_address(std::string_view text) {
    if (starts_with_any_case(text, kSocketScheme)) return parse_socket(text.substr(kSocketScheme.size()));
    if (starts_with_any_case(text, kLpdScheme)) return parse_lpd(text.substr(kLpdScheme.size()));
    if (starts_with_any_case(text, kIppScheme)) return parse_ipp(text.substr(kIppScheme.size()), PrinterForm::ipp);
    if (starts_with_any_case(text, kIppsScheme)) return parse_ipp(text.substr(kIppsScheme.size()), PrinterForm::ipps);
    if (starts_with_any_case(text, kCupsScheme))
        return parse_queue(text.substr(kCupsScheme.size()), kQueueForbidden, false);
    if (starts_with_any_case(text, kPrinterScheme)) {
        return parse_queue(text.substr(kPrinterScheme.size()), kSystemQueueForbidden, true);
    }
    if (starts_with_any_case(text, kSerialScheme)) return parse_serial(text.substr(kSerialScheme.size()));
    if (is_mode_form(text)) {
        // "COM1:9600,n,8,1" gives the name "COM1", without its colon and in the case it was typed,
        // and passes "9600,n,8,1" on as the settings.
        return {PrinterForm::serial,
                std::string(text.substr(0, kModeFormPrefix - 1)),
                {},
                {},
                parse_mode_options(text.substr(kModeFormPrefix))};
    }
    // Nothing is checked here: an empty text comes back as a path with an empty name.
    return {PrinterForm::path, std::string(text), {}, {}};
}

} // namespace platform
