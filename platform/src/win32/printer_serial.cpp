// Printers on a serial port. The port's settings (SetCommState, SetCommTimeouts) are saved,
// the printer name's speed, framing and flow control put on it (what the name leaves out
// keeps the port's value), reads made to return at once, and everything put back at the end
// and when the console's control handler ends the process. Writes are overlapped and waited
// for within the bound, which counts anew while the port's output queue drains; what the
// printer sends is read and dropped. A byte counts as the printer's once the port's output
// queue (ClearCommError) no longer holds it. A port that fails (an adapter unplugged)
// refuses the line; the same name is opened again before the next one.
#include "printer_serial.h"

#include "printer_kinds.h"

#include "common/serial_drain.h"
#include "common/serial_options.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

constexpr std::uint16_t kInvalidName = 3;
constexpr DWORD kQueueWatchMs = 20;
constexpr DWORD kInputChunk = 256;
constexpr std::string_view kDeviceNamespace = "\\\\.\\";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// COM1 to COM9, with or without a final colon.
bool is_short_port_name(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return name.size() == 4 && lower(name[0]) == 'c' && lower(name[1]) == 'o' && lower(name[2]) == 'm' &&
           name[3] >= '1' && name[3] <= '9';
}

// \\.\COMn
bool is_port_path(std::string_view name) {
    if (name.substr(0, kDeviceNamespace.size()) != kDeviceNamespace) return false;
    const std::string_view port = name.substr(kDeviceNamespace.size());
    return port.size() > 3 && lower(port[0]) == 'c' && lower(port[1]) == 'o' && lower(port[2]) == 'm' &&
           std::all_of(port.begin() + 3, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name CreateFile opens the port by.
std::string device_path(std::string_view name) {
    if (name.substr(0, kDeviceNamespace.size()) == kDeviceNamespace) return std::string(name);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return std::string(kDeviceNamespace) + std::string(name);
}

void apply_flow(SerialFlow flow, DCB& dcb) {
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    switch (flow) {
    case SerialFlow::none:
        break;
    case SerialFlow::xonxoff:
        dcb.fOutX = TRUE;
        dcb.fInX = TRUE;
        break;
    case SerialFlow::rtscts:
        dcb.fOutxCtsFlow = TRUE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        break;
    case SerialFlow::dtrdsr:
        dcb.fOutxDsrFlow = TRUE;
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
        break;
    }
}

// The name's settings on the port's, and the port made raw: binary, no byte dropped or
// replaced, no stop on a line error.
DCB with_options(DCB dcb, const SerialOptions& options) {
    dcb.fBinary = TRUE;
    dcb.fNull = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fAbortOnError = FALSE;
    if (options.baud) dcb.BaudRate = *options.baud;
    if (options.bits) dcb.ByteSize = static_cast<BYTE>(*options.bits);
    if (options.parity) {
        dcb.Parity = *options.parity == SerialParity::none   ? NOPARITY
                     : *options.parity == SerialParity::even ? EVENPARITY
                                                             : ODDPARITY;
        dcb.fParity = *options.parity == SerialParity::none ? FALSE : TRUE;
    }
    if (options.stop) dcb.StopBits = *options.stop == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (options.flow) apply_flow(*options.flow, dcb);
    return dcb;
}

class PortPrinter final : public PrinterKind {
public:
    PortPrinter(std::string name, SerialOptions options) : name_(std::move(name)), options_(options) {}
    ~PortPrinter() override {
        release();
        if (event_ != nullptr) CloseHandle(event_);
    }
    PortPrinter(const PortPrinter&) = delete;
    PortPrinter& operator=(const PortPrinter&) = delete;

    // Opens the port with the name's settings; the failure, or none (status 0). `not_a_port`
    // tells that the device opened but is not a serial port.
    PrinterOpening open(bool& not_a_port) {
        not_a_port = false;
        if (event_ == nullptr) event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE handle = CreateFileA(device_path(name_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE || event_ == nullptr) {
            error_ = GetLastError();
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
            const bool missing = error_ == ERROR_FILE_NOT_FOUND || error_ == ERROR_PATH_NOT_FOUND;
            return PrinterOpening{{},
                                  status_of_open_error(error_),
                                  system_error_text(error_),
                                  missing ? PrinterHint::check_path : PrinterHint::check_printer};
        }
        DCB found{};
        found.DCBlength = sizeof found;
        COMMTIMEOUTS found_timeouts{};
        if (GetCommState(handle, &found) == 0 || GetCommTimeouts(handle, &found_timeouts) == 0) {
            CloseHandle(handle);
            not_a_port = true;
            return PrinterOpening{{}, kInvalidName, "not a serial port", PrinterHint::check_path};
        }
        // A port that came back after it failed may still have our settings: the ones to put
        // back are those it had first.
        if (!have_saved_) {
            saved_ = found;
            saved_timeouts_ = found_timeouts;
            have_saved_ = true;
        }
        DCB own = with_options(found, options_);
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD; // a read returns what is there at once
        if (SetCommState(handle, &own) == 0 || SetCommTimeouts(handle, &timeouts) == 0) {
            error_ = GetLastError();
            SetCommState(handle, &saved_);
            CloseHandle(handle);
            return PrinterOpening{{},
                                  kInvalidName,
                                  "the port does not take these settings (" + system_error_text(error_) + ")",
                                  PrinterHint::write_serial_form};
        }
        handle_ = handle;
        failed_ = false;
        sent_ = 0;
        confirmed_ = 0;
        return {};
    }

    bool buffered() const override { return false; }

    // The printer at the line's other end goes on with the same stream after a hang-up.
    bool resends_whole_lines() const override { return false; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        if (handle_ == INVALID_HANDLE_VALUE) return 0;
        OVERLAPPED request{};
        request.hEvent = event_;
        ResetEvent(event_);
        if (WriteFile(handle_, bytes, static_cast<DWORD>(size), nullptr, &request) == 0 &&
            GetLastError() != ERROR_IO_PENDING) {
            note_failure(GetLastError());
            return 0;
        }
        // Waited for in short steps: each read of the bound asks confirmed(), so that the limit
        // counts anew whenever the queue has drained (the channel's rule of the printer's
        // progress).
        bool timed_out = false;
        while (WaitForSingleObject(event_, (std::min<DWORD>)(static_cast<DWORD>(bound.ms_left()), kQueueWatchMs)) !=
               WAIT_OBJECT_0) {
            if (bound.ms_left() == 0 || failed_) {
                timed_out = true;
                CancelIoEx(handle_, &request);
                break;
            }
        }
        DWORD moved = 0;
        const bool done = GetOverlappedResult(handle_, &request, &moved, TRUE) != 0;
        if (timed_out) {
            if (!failed_) error_ = ERROR_TIMEOUT;
        } else if (!done) {
            note_failure(GetLastError());
        }
        sent_ += moved;
        // The count of what the port passed on is taken now, while the port can tell: one that
        // fails before the channel next asks tells nothing, and what it had passed on must not
        // go out again on the next one.
        static_cast<void>(confirmed());
        return moved;
    }

    bool lost() override {
        if (handle_ != INVALID_HANDLE_VALUE && !failed_) drop_input();
        return failed_;
    }

    std::optional<std::uint64_t> confirmed() const override {
        COMSTAT status{};
        DWORD errors = 0;
        if (handle_ != INVALID_HANDLE_VALUE && ClearCommError(handle_, &errors, &status) != 0) {
            const std::uint64_t left = (std::min<std::uint64_t>)(status.cbOutQue, sent_);
            confirmed_ = (std::max)(confirmed_, sent_ - left);
        }
        return confirmed_;
    }

    bool reopen(Deadline /*deadline*/) override {
        close_handle();
        bool not_a_port = false;
        const PrinterOpening failure = open(not_a_port);
        if (failure.status == 0) return true;
        reopen_reason_ = failure.reason;
        return false;
    }

    // Waits until the output queue is empty (drain_serial_queue), within the bound's limit
    // after the queue last shrank; what is left then is discarded.
    bool finish(StallBound& bound) override {
        if (handle_ == INVALID_HANDLE_VALUE) return confirmed_ >= sent_;
        const long left = drain_serial_queue(
            bound.deadline(),
            [this]() -> long {
                drop_input();
                const DWORD in_queue = queued();
                return failed_ ? -1 : static_cast<long>(in_queue);
            },
            [] { Sleep(kQueueWatchMs); });
        // A port that failed tells nothing more: what it confirmed before is what it has.
        const bool emptied = left < 0 ? confirmed_ >= sent_ : left == 0;
        if (left > 0) {
            PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
            finish_reason_ = undrained_reason(left);
        }
        if (emptied) confirmed_ = sent_;
        release();
        return emptied;
    }

    // The console's control handler runs on a thread of its own: the port's settings back.
    void hand_over_from_signal(const char* /*bytes*/, std::size_t /*size*/) override { put_back(); }

    std::string reason() const override {
        if (!finish_reason_.empty()) return finish_reason_;
        if (!reopen_reason_.empty()) return reopen_reason_;
        return system_error_text(error_);
    }

private:
    // Bytes in the port's output queue (0 when it cannot tell, with failed_ set).
    DWORD queued() {
        COMSTAT status{};
        DWORD errors = 0;
        if (ClearCommError(handle_, &errors, &status) == 0) {
            note_failure(GetLastError());
            return 0;
        }
        return status.cbOutQue;
    }

    // Reads and drops what the printer sent.
    void drop_input() {
        COMSTAT status{};
        DWORD errors = 0;
        if (ClearCommError(handle_, &errors, &status) == 0) {
            note_failure(GetLastError());
            return;
        }
        char chunk[kInputChunk];
        for (DWORD waiting = status.cbInQue; waiting > 0;) {
            OVERLAPPED request{};
            request.hEvent = event_;
            ResetEvent(event_);
            DWORD got = 0;
            const DWORD want = (std::min)(waiting, kInputChunk);
            if (ReadFile(handle_, chunk, want, nullptr, &request) == 0 && GetLastError() != ERROR_IO_PENDING) return;
            if (GetOverlappedResult(handle_, &request, &got, TRUE) == 0 || got == 0) return;
            waiting -= (std::min)(waiting, got);
        }
    }

    void note_failure(DWORD error) {
        error_ = error;
        failed_ = true;
    }

    void put_back() {
        if (handle_ == INVALID_HANDLE_VALUE || !have_saved_) return;
        SetCommState(handle_, &saved_);
        SetCommTimeouts(handle_, &saved_timeouts_);
    }

    void close_handle() {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

    void release() {
        put_back();
        close_handle();
    }

    std::string name_;
    SerialOptions options_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    DCB saved_{};
    COMMTIMEOUTS saved_timeouts_{};
    bool have_saved_ = false;
    bool failed_ = false;
    std::uint64_t sent_ = 0;
    mutable std::uint64_t confirmed_ = 0;
    DWORD error_ = 0;
    std::string reopen_reason_;
    std::string finish_reason_;
};

// The port opened; `not_a_port` tells that the name opened something else.
PrinterOpening open_port(const std::string& name, const SerialOptions& options, bool& not_a_port) {
    auto printer = std::make_unique<PortPrinter>(name, options);
    PrinterOpening opening = printer->open(not_a_port);
    if (opening.status == 0) opening.kind = std::move(printer);
    return opening;
}

} // namespace

PrinterOpening open_serial_printer(const std::string& path, const SerialOptions& options, Deadline /*deadline*/) {
    bool not_a_port = false;
    return open_port(path, options, not_a_port);
}

std::optional<PrinterOpening> open_port_printer(const std::string& name, Deadline /*deadline*/) {
    if (!is_short_port_name(name) && !is_port_path(name)) return std::nullopt;
    bool not_a_port = false;
    PrinterOpening opening = open_port(name, {}, not_a_port);
    // What does not open as a port is opened as the device it is, and reported as such.
    if (not_a_port || opening.status != 0) return std::nullopt;
    return opening;
}

} // namespace platform
