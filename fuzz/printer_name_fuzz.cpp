// Printer names (the value of ZELTRO_PRN, outside input) over arbitrary bytes: every form is
// read without reading past the text; a serial name's path is part of the text and is never
// empty when its settings are accepted; settings read back are ones a line can take.
#include "common/printer_address.h"
#include "common/serial_options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_settings(const platform::SerialOptions& o) {
    check(!o.baud || platform::is_standard_baud(*o.baud));
    check(!o.bits || *o.bits == 7 || *o.bits == 8);
    check(!o.stop || *o.stop == 1 || *o.stop == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::PrinterAddress address = platform::parse_printer_address(text);
    if (address.form == platform::PrinterForm::serial) {
        check(text.find(address.name) != std::string_view::npos);
        if (address.serial) {
            check(!address.name.empty());
            check_settings(*address.serial);
        }
    } else {
        check(!address.serial);
    }
    if (const auto options = platform::parse_serial_options(text)) check_settings(*options);
    if (const auto options = platform::parse_mode_options(text)) check_settings(*options);
    if (const auto linux_name = platform::linux_name_of_windows_device(text)) {
        check(linux_name->rfind("/dev/", 0) == 0);
    }
    if (platform::has_unknown_scheme(text)) check(text.find(':') != std::string_view::npos);
    return 0;
}
