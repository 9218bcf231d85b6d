// Printer names: paths, socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE and cups:QUEUE, and the
// near misses.
#include "common/printer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// One printer name and the whole result expected from parsing it. Rows are filled by position, so
// a new field belongs at the end with a default, as path has, or the existing rows shift or stop
// compiling.
struct AddressCase {
    std::string text;
    PrinterForm form;
    std::string name;
    // Kept as text, with the scheme's default filled in when the name gives none: 9100 for socket,
    // 515 for lpd, 631 for ipp. Paths and cups: or printer: queues have no port and expect it
    // empty.
    std::string port;
    // The lpd queue without its slash ("raw"), but the ipp path with it ("/ipp/print"). Rows that
    // leave it out still check that the parser returned it empty.
    std::string path = {};
};

// A text that opens with a known prefix but breaks its rules must come back malformed, not fall
// back to a file path, or a mistyped address would pass as a file name. A text without the full
// prefix is a path: "socket:/x" lacks a slash, and a leading "./" keeps "./cups:Q" a file.
// Prefixes match in either case.
TEST(PrinterAddress, FormsAndNearMisses) {
    // Bounds are tried from both sides where it matters: port 65535 passes, 0 and 65536 fail.
    // Blanks depend on the prefix: printer: takes one inside a name but not at its ends, cups:
    // takes none. The longest ipp row has a path of 256 bytes, the slash and 255 letters, and is
    // refused.
    const AddressCase cases[] = {
        {"/dev/usb/lp0", PrinterForm::path, "/dev/usb/lp0", ""},
        {"out.txt", PrinterForm::path, "out.txt", ""},
        {"./cups:Q", PrinterForm::path, "./cups:Q", ""}, // a file whose name looks like a queue
        {"socket:/x", PrinterForm::path, "socket:/x", ""},
        {"socket://printer", PrinterForm::socket, "printer", "9100"},
        {"SOCKET://printer.example:9101/", PrinterForm::socket, "printer.example", "9101"},
        {"socket://127.0.0.1:65535", PrinterForm::socket, "127.0.0.1", "65535"},
        {"socket://[::1]", PrinterForm::socket, "::1", "9100"},
        {"socket://[fe80::1%eth0]:1", PrinterForm::socket, "fe80::1%eth0", "1"},
        {"cups:Office_Laser-2", PrinterForm::queue, "Office_Laser-2", ""},
        {"CUPS:q", PrinterForm::queue, "q", ""},
        {"printer:Office_Laser-2", PrinterForm::queue, "Office_Laser-2", ""},
        {"PRINTER:q", PrinterForm::queue, "q", ""},
        {"./printer:q", PrinterForm::path, "./printer:q", ""},
        {"printer:", PrinterForm::malformed, "", ""},
        {"printer:a/b", PrinterForm::malformed, "", ""},
        {"printer:Front Desk", PrinterForm::queue, "Front Desk", ""}, // Windows queue names
        {"printer:\\\\server\\Laser 2", PrinterForm::queue, "\\\\server\\Laser 2", ""},
        {"printer: Front", PrinterForm::malformed, "", ""},
        {"printer:Front ", PrinterForm::malformed, "", ""},
        {"socket://", PrinterForm::malformed, "", ""},
        {"socket://:9100", PrinterForm::malformed, "", ""},
        {"socket://host:", PrinterForm::malformed, "", ""},
        {"socket://host:0", PrinterForm::malformed, "", ""},
        {"socket://host:65536", PrinterForm::malformed, "", ""},
        {"socket://host:123456", PrinterForm::malformed, "", ""},
        {"socket://host:9x", PrinterForm::malformed, "", ""},
        {"socket://::1", PrinterForm::malformed, "", ""}, // IPv6 needs its brackets
        {"socket://[::1", PrinterForm::malformed, "", ""},
        {"socket://[]", PrinterForm::malformed, "", ""},
        {"socket://[host]", PrinterForm::malformed, "", ""},
        {"socket://[::1]9100", PrinterForm::malformed, "", ""},
        {"socket://user@host", PrinterForm::malformed, "", ""},
        {"socket://host/queue", PrinterForm::malformed, "", ""},
        {"socket://host?waitof=false", PrinterForm::malformed, "", ""},
        {"socket://ho st", PrinterForm::malformed, "", ""},
        {"socket://host\x1b[2J", PrinterForm::malformed, "", ""},
        {"cups:", PrinterForm::malformed, "", ""},
        {"cups://host/q", PrinterForm::malformed, "", ""},
        {"cups:a b", PrinterForm::malformed, "", ""},
        {"cups:q#1", PrinterForm::malformed, "", ""},
        {"cups:" + std::string(128, 'q'), PrinterForm::malformed, "", ""},
        {"lpd://server/raw", PrinterForm::lpd, "server", "515", "raw"},
        {"LPD://server.example:5515/Text_Q-1", PrinterForm::lpd, "server.example", "5515", "Text_Q-1"},
        {"lpd://[::1]:515/q", PrinterForm::lpd, "::1", "515", "q"},
        {"lpd://[::1]/q", PrinterForm::lpd, "::1", "515", "q"},
        {"lpd://server", PrinterForm::malformed, "", ""}, // the queue is needed
        {"lpd://server/", PrinterForm::malformed, "", ""},
        {"lpd:///q", PrinterForm::malformed, "", ""},
        {"lpd://server:0/q", PrinterForm::malformed, "", ""},
        {"lpd://server/a/b", PrinterForm::malformed, "", ""},
        {"lpd://server/a b", PrinterForm::malformed, "", ""},
        {"lpd://server/q\n", PrinterForm::malformed, "", ""},
        {"lpd://[::1/q", PrinterForm::malformed, "", ""},
        {"lpd://server/" + std::string(128, 'q'), PrinterForm::malformed, "", ""},
        {"./lpd://server/q", PrinterForm::path, "./lpd://server/q", ""},
        {"ipp://printer.lan/ipp/print", PrinterForm::ipp, "printer.lan", "631", "/ipp/print"},
        {"IPPS://[::1]:8631/printers/Office_2", PrinterForm::ipps, "::1", "8631", "/printers/Office_2"},
        {"ipp://host/printers/a%20b", PrinterForm::ipp, "host", "631", "/printers/a%20b"},
        {"ipp://host", PrinterForm::malformed, "", ""}, // the path is needed
        {"ipp://host/", PrinterForm::malformed, "", ""},
        {"ipp:///ipp", PrinterForm::malformed, "", ""},
        {"ipp://host/ipp?x=1", PrinterForm::malformed, "", ""},
        {"ipp://host/a b", PrinterForm::malformed, "", ""},
        {"ipps://host:0/ipp", PrinterForm::malformed, "", ""},
        {"ipp://host/" + std::string(255, 'p'), PrinterForm::malformed, "", ""},
    };
    for (const AddressCase& c : cases) {
        // The text is the only input, so the rows are independent and their order doesn't matter.
        const PrinterAddress address = parse_printer_address(c.text);
        EXPECT_EQ(address.form, c.form) << c.text;
        EXPECT_EQ(address.name, c.name) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
        EXPECT_EQ(address.path, c.path) << c.text;
    }
}

} // namespace
} // namespace platform
