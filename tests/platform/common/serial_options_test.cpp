// The settings of a serial line in a printer name: serial:PATH?OPTIONS, the mode command's
// COMn:9600,n,8,1, and the names that mean a device or a printer form on another system.
#include "common/printer_address.h"
#include "common/serial_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

// Builds the expected settings for a row. A field left out, or passed as {}, stays nullopt and
// means the name did not give it: settings({}, 8, SerialParity::odd) expects bits and parity but
// no speed.
SerialOptions settings(std::optional<std::uint32_t> baud, std::optional<int> bits = {},
                       std::optional<SerialParity> parity = {}, std::optional<int> stop = {},
                       std::optional<SerialFlow> flow = {}) {
    // The values go in by position, so this order has to match that of SerialOptions. bits and
    // stop have the same parameter type, so a call that swaps them still compiles.
    return {baud, bits, parity, stop, flow};
}

struct SerialCase {
    std::string text;
    PrinterForm form;
    // Expected even when the settings are refused: serial:/dev/ttyS0?baud=9601 still yields
    // /dev/ttyS0. The case is kept as typed, so com5:1200,e,7,2,x yields com5.
    std::string name;
    // Path rows expect nullopt as well, so it takes form to tell a plain path from a refused
    // serial name. SerialOptions{} is different: the name was accepted but gave no settings.
    std::optional<SerialOptions> serial; // nullopt: the path or the settings are refused
};

TEST(SerialOptions, SerialFormsAndNearMisses) {
    // Stands for a missing result, unlike SerialParity::none and SerialFlow::none, which are
    // values a name can ask for.
    const auto none = std::nullopt;
    // The mode form puts parity before bits, while settings() takes bits first: 1200,e,7,2,x
    // becomes settings(1200, 7, even, 2, xonxoff). Its speeds may be shortened, 96 for 9600 and 19
    // for 19200, and a last field of p means rtscts. One digit from 1 to 9 must follow COM, so
    // COM0:9600 and COM10:9600 remain paths, as does COM1: with nothing behind the colon.
    const SerialCase cases[] = {
        {"serial:/dev/ttyS0", PrinterForm::serial, "/dev/ttyS0", SerialOptions{}},
        {"SERIAL:/dev/ttyUSB0?baud=9600", PrinterForm::serial, "/dev/ttyUSB0", settings(9600)},
        {"serial:/dev/ttyS1?baud=19200+bits=7+parity=even+stop=2+flow=xonxoff", PrinterForm::serial, "/dev/ttyS1",
         settings(19200, 7, SerialParity::even, 2, SerialFlow::xonxoff)},
        {"serial:/dev/ttyS1?flow=RTSCTS&Parity=Odd&bits=8", PrinterForm::serial, "/dev/ttyS1",
         settings({}, 8, SerialParity::odd, {}, SerialFlow::rtscts)},
        {"serial:/dev/ttyS1?parity=none+stop=1+flow=none", PrinterForm::serial, "/dev/ttyS1",
         settings({}, {}, SerialParity::none, 1, SerialFlow::none)},
        {"serial:/dev/ttyS1?flow=dtrdsr", PrinterForm::serial, "/dev/ttyS1",
         settings({}, {}, {}, {}, SerialFlow::dtrdsr)},
        {"serial:/dev/ttyS1?", PrinterForm::serial, "/dev/ttyS1", SerialOptions{}},
        {"serial:COM5?baud=1200", PrinterForm::serial, "COM5", settings(1200)},
        {"serial:/dev/serial/by-id/usb-FTDI_FT232R-if00-port0?baud=4000000", PrinterForm::serial,
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", settings(4000000)},
        // the speed is a standard one, written in digits
        {"serial:/dev/ttyS0?baud=9601", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=0", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=96OO", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=12345678", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=-9600", PrinterForm::serial, "/dev/ttyS0", none},
        // each option a known name with a value it takes, once
        {"serial:/dev/ttyS0?bits=6", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?stop=1.5", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?parity=mark", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?flow=hard", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?speed=9600", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=9600+baud=1200", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=9600+", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=9600++bits=8", PrinterForm::serial, "/dev/ttyS0", none},
        {"serial:/dev/ttyS0?baud=9600?bits=8", PrinterForm::serial, "/dev/ttyS0", none},
        // a path of printable bytes
        {"serial:", PrinterForm::serial, "", none},
        {"serial:?baud=9600", PrinterForm::serial, "", none},
        {"serial:/dev/tty S0", PrinterForm::serial, "/dev/tty S0", none},
        {"serial:/dev/ttyS0\x1b[2J", PrinterForm::serial, "/dev/ttyS0\x1b[2J", none},
        // the mode command's form: speed, parity, bits, stop, flow; empty fields keep the port's
        {"COM1:9600,n,8,1", PrinterForm::serial, "COM1", settings(9600, 8, SerialParity::none, 1)},
        {"com5:1200,e,7,2,x", PrinterForm::serial, "com5",
         settings(1200, 7, SerialParity::even, 2, SerialFlow::xonxoff)},
        {"COM2:96,N,8,1,p", PrinterForm::serial, "COM2", settings(9600, 8, SerialParity::none, 1, SerialFlow::rtscts)},
        {"COM3:19", PrinterForm::serial, "COM3", settings(19200)},
        {"COM3:,o", PrinterForm::serial, "COM3", settings({}, {}, SerialParity::odd)},
        {"COM9:115200,,,2", PrinterForm::serial, "COM9", settings(115200, {}, {}, 2)},
        {"COM1:9600,n,8,1,x,y", PrinterForm::serial, "COM1", none},
        {"COM1:9600,m,8,1", PrinterForm::serial, "COM1", none},
        {"COM1:9600,n,9,1", PrinterForm::serial, "COM1", none},
        {"COM1:9999", PrinterForm::serial, "COM1", none},
        {"COM1:,,,,", PrinterForm::serial, "COM1", none},
        {"COM1:baud=9600", PrinterForm::serial, "COM1", none},
        // not the mode command's form: device names and paths as before
        {"COM1", PrinterForm::path, "COM1", none},
        {"COM1:", PrinterForm::path, "COM1:", none},
        {"COM10:9600", PrinterForm::path, "COM10:9600", none},
        {"COM0:9600", PrinterForm::path, "COM0:9600", none},
        {"./serial:x", PrinterForm::path, "./serial:x", none},
        {"serialport", PrinterForm::path, "serialport", none},
    };
    for (const SerialCase& c : cases) {
        // A refused name raises no error here; the refusal shows as an empty serial in the
        // returned address.
        const PrinterAddress address = parse_printer_address(c.text);
        EXPECT_EQ(address.form, c.form) << c.text;
        EXPECT_EQ(address.name, c.name) << c.text;
        // Compares whole optionals, so a setting the parser fills in without being asked fails the
        // row just as a wrong one does.
        EXPECT_EQ(address.serial, c.serial) << c.text;
    }
}

// Windows counts ports from 1 and Linux from 0, so the number drops by one: com9 is /dev/ttyS8 and
// lpt3 is /dev/lp2. PRN gives the same device as LPT1, and aux the same as COM1. Case does not
// matter, and one closing colon is accepted, as in COM2:.
TEST(SerialOptions, WindowsDeviceNamesHaveTheirLinuxNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com9", "/dev/ttyS8"}, {"COM2:", "/dev/ttyS1"}, {"LPT1", "/dev/lp0"},
        {"lpt3", "/dev/lp2"},   {"PRN", "/dev/lp0"},    {"aux", "/dev/ttyS0"},
    };
    for (const auto& [windows, linux] : cases) {
        EXPECT_EQ(linux_name_of_windows_device(windows), std::optional<std::string>(linux)) << windows;
    }
    // Near misses: a number outside 1 to 9, LPT without its number, PRN with one, a file extension
    // after the name, and CON and NUL, which get no Linux name.
    for (const char* other : {"COM0", "COM10", "LPT", "CON", "NUL", "PRN1", "/dev/ttyS0", "com1.txt", ""}) {
        EXPECT_EQ(linux_name_of_windows_device(other), std::nullopt) << other;
    }
}

TEST(SerialOptions, SchemesThatNoPrinterFormHas) {
    // A drive letter counts as a scheme too. So does COM1:9600, which parse_printer_address
    // accepts as a serial line, so a true result alone does not mean that a name is unusable.
    for (const char* unknown :
         {"lpd:raw", "ipp://printer/ipp/print", "usb://Epson/TM-T20", "C:\\out\\feed.txt", "x-y.z+w:1", "COM1:9600"}) {
        EXPECT_TRUE(has_unknown_scheme(unknown)) << unknown;
    }
    // Besides the schemes in use, these are texts with no scheme at all: no colon, a slash or
    // blank before it, or a first character that is not a letter. Thus ./ in front turns lpd:raw
    // into a plain file name.
    for (const char* known : {"socket://host", "cups:Q", "PRINTER:Q", "serial:/dev/ttyS0", "/dev/ttyS0:9600,8N1",
                              "./lpd:raw", "feed.out", "1:2", "-x:y", "a b:c", ""}) {
        EXPECT_FALSE(has_unknown_scheme(known)) << known;
    }
}

} // namespace
} // namespace platform
