// Opening the printer that a name chooses: the same forms on every system, each reached
// through the kind the system's folder implements.
#include "common/printer_address.h"
#include "common/printer_kind.h"

#include <utility>

namespace platform {

namespace {

// Shared by both refusals below, which are decided from the name alone, before any device or
// connection is touched.
constexpr std::uint16_t kInvalidName = 3;

} // namespace

PrinterOpening open_named_printer(const std::string& name, Deadline deadline) {
    const PrinterAddress address = parse_printer_address(name);
    switch (address.form) {
    case PrinterForm::socket:
        return open_socket_printer(address, deadline);
    case PrinterForm::lpd:
        return open_lpd_printer(address, deadline);
    case PrinterForm::ipp:
    // Both forms share one opener; the address it receives still carries the form that tells them
    // apart.
    case PrinterForm::ipps:
        return open_ipp_printer(address, deadline);
    case PrinterForm::queue:
        return open_queue_printer(address, deadline);
    // Refused here, not treated as a path: the device opener below may create a file under the
    // mistyped name. The opening's kind stays null.
    case PrinterForm::malformed: {
        PrinterOpening opening;
        opening.status = kInvalidName;
        opening.reason =
            "not a printer name of the form socket://HOST[:PORT], lpd://HOST[:PORT]/QUEUE, ipp://HOST[:PORT]/PATH, "
            "printer:NAME or cups:QUEUE";
        opening.hint = PrinterHint::write_form;
        return opening;
    }
    case PrinterForm::serial: {
        // The settings are optional in the parsed address, so they are tested before being
        // dereferenced.
        if (address.serial) return open_serial_printer(address.name, *address.serial, deadline);
        PrinterOpening opening;
        opening.status = kInvalidName;
        opening.reason = "not a serial line's path and settings";
        opening.hint = PrinterHint::write_serial_form;
        return opening;
    }
    case PrinterForm::path:
        break;
    }
    // Passes the name as given, with creation allowed: a plain file path is created, or emptied if
    // it exists.
    return open_device_printer(name, true, deadline);
}

} // namespace platform
