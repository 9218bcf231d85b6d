// Devices and files as printers: "PRN", LPT1-LPT9, COM1-COM9, a shared printer
// \\SERVER\SHARE, a named pipe \\.\pipe\NAME or a file. Every write is overlapped and waited
// for until the deadline at most; a write still pending then is cancelled, so a printer that
// stops taking bytes refuses the line instead of holding the command for ever. What the
// device took before the cancel stays taken and is reported as such.
#include "printer_kinds.h"
#include "printer_serial.h"
#include "printer_settings.h"

#include "common/printer_kind.h"
#include "common/ascii_case.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

constexpr std::uint16_t kAccessDenied = 5;
constexpr DWORD kFirstDeviceError = 19; // ERROR_WRITE_PROTECT
constexpr DWORD kLastDeviceError = 31;  // ERROR_GEN_FAILURE
constexpr DWORD kDeviceErrorShift = 131;
constexpr DWORD kSharingViolation = 32;
constexpr std::string_view kDeviceNamespace = "\\\\.\\";
constexpr std::string_view kPipeNamespace = "\\\\.\\pipe\\";
constexpr std::string_view kUncStart = "\\\\";
constexpr DWORD kMostPerWrite = 1U << 20;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// \\SERVER\SHARE with nothing after the share: a shared printer, which exists or does not
// and can never be created.
bool is_share_root(std::string_view name) {
    if (name.size() <= kUncStart.size() || !is_separator(name[0]) || !is_separator(name[1])) return false;
    std::string_view rest = name.substr(kUncStart.size());
    const std::size_t split = std::find_if(rest.begin(), rest.end(), is_separator) - rest.begin();
    if (split == 0 || split == rest.size()) return false;
    rest = rest.substr(split + 1);
    while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
    return !rest.empty() && std::none_of(rest.begin(), rest.end(), is_separator);
}

// Names in the device namespace (\\.\pipe\NAME, \\.\COM10) and shared printers are opened
// as they are; anything else that is not a device is made or emptied when asked to.
DWORD disposition_for(std::string_view name, bool create) {
    if (!create) return CREATE_ALWAYS; // "PRN" as it always was: a device, or what stands for it
    if (name.substr(0, kDeviceNamespace.size()) == kDeviceNamespace || is_share_root(name)) return OPEN_EXISTING;
    return CREATE_ALWAYS;
}

bool is_pipe(std::string_view name) {
    return name.size() > kPipeNamespace.size() &&
           ascii::equal_ignoring_case(name.substr(0, kPipeNamespace.size()), kPipeNamespace);
}

HANDLE open_handle(const std::string& name, bool create, Deadline deadline, DWORD& error) {
    const DWORD disposition = disposition_for(name, create);
    for (;;) {
        HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
        error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        // Every instance of a named pipe busy: wait for a free one until the deadline.
        const int left = printer_ms_left(deadline);
        if (error != ERROR_PIPE_BUSY || left == 0 || WaitNamedPipeA(name.c_str(), static_cast<DWORD>(left)) == 0) {
            return handle;
        }
    }
}

// The advice for a device or file that could not be opened.
PrinterHint hint_for(std::string_view name, bool create, DWORD error) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH ||
                         error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_NAME;
    if (!create && missing) return PrinterHint::connect_printer;
    if (is_pipe(name) && (missing || error == ERROR_PIPE_BUSY)) return PrinterHint::start_reader;
    if (missing) return PrinterHint::check_path;
    if (error == ERROR_ACCESS_DENIED || error == kSharingViolation) return PrinterHint::check_permissions;
    if (error >= kFirstDeviceError && error <= kLastDeviceError) return PrinterHint::switch_on;
    return PrinterHint::check_printer;
}

class DevicePrinter final : public PrinterKind {
public:
    DevicePrinter(HANDLE handle, HANDLE event) : handle_(handle), event_(event) {
        buffered_ = GetFileType(handle) == FILE_TYPE_DISK;
    }
    ~DevicePrinter() override {
        CloseHandle(handle_);
        CloseHandle(event_);
    }
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    bool buffered() const override { return buffered_; }

    std::size_t send(const char* bytes, std::size_t size, StallBound& bound) override {
        std::size_t taken = 0;
        while (taken < size) {
            const DWORD moved = write_once(bytes + taken, (std::min<std::size_t>)(size - taken, kMostPerWrite), bound);
            if (moved == 0) break;
            taken += moved;
        }
        return taken;
    }

    // Whatever the device took is there: a write's result is the truth for a device.
    bool confirms_at_write() const override { return true; }

    bool finish(StallBound& /*bound*/) override { return true; }

    // The console's control handler runs on a thread of its own: an ordinary bounded write.
    void hand_over_from_signal(const char* bytes, std::size_t size) override {
        StallBound bound(printer_stall_limit_ms());
        send(bytes, size, bound);
    }

    std::string reason() const override { return system_error_text(error_); }

private:
    // One overlapped write, waited for within the bound and cancelled after it. Returns how
    // many bytes the device took; 0 with error_ set when it took none.
    DWORD write_once(const char* bytes, std::size_t size, StallBound& bound) {
        OVERLAPPED request{};
        request.hEvent = event_;
        // A file opened for overlapped writes keeps no position of its own: the channel's
        // bytes follow each other from the start of the emptied file.
        request.Offset = static_cast<DWORD>(offset_);
        request.OffsetHigh = static_cast<DWORD>(offset_ >> 32U);
        ResetEvent(event_);
        if (WriteFile(handle_, bytes, static_cast<DWORD>(size), nullptr, &request) == 0 &&
            GetLastError() != ERROR_IO_PENDING) {
            error_ = GetLastError();
            return 0;
        }
        bool timed_out = false;
        if (WaitForSingleObject(event_, static_cast<DWORD>(bound.ms_left())) != WAIT_OBJECT_0) {
            timed_out = true;
            CancelIoEx(handle_, &request);
        }
        // After a cancel this waits for the write to end: the device may have taken a part.
        DWORD moved = 0;
        const bool done = GetOverlappedResult(handle_, &request, &moved, TRUE) != 0;
        if (timed_out) {
            error_ = ERROR_TIMEOUT;
        } else if (!done) {
            error_ = GetLastError();
        } else if (moved == 0) {
            error_ = ERROR_WRITE_FAULT;
        }
        offset_ += moved;
        return moved;
    }

    HANDLE handle_;
    HANDLE event_;
    bool buffered_ = false;
    std::uint64_t offset_ = 0;
    DWORD error_ = 0;
};

} // namespace

std::uint16_t status_of_open_error(std::uint32_t error) {
    if (error >= kFirstDeviceError && error <= kLastDeviceError) {
        return static_cast<std::uint16_t>(error + kDeviceErrorShift);
    }
    if (error == kSharingViolation) return kAccessDenied;
    return static_cast<std::uint16_t>(error);
}

std::string system_error_text(std::uint32_t error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    LocalFree(text);
    for (char& c : words) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    while (!words.empty() && (words.back() == ' ' || words.back() == '.')) words.pop_back();
    if (words.empty()) words = "Windows error " + std::to_string(error);
    return words;
}

PrinterOpening open_device_printer(const std::string& name, bool create, Deadline deadline) {
    if (std::optional<PrinterOpening> port = open_port_printer(name, deadline)) return std::move(*port);
    PrinterOpening opening;
    DWORD error = 0;
    HANDLE handle = open_handle(name, create, deadline, error);
    if (handle == INVALID_HANDLE_VALUE) {
        opening.status = status_of_open_error(error);
        opening.reason = system_error_text(error);
        opening.hint = hint_for(name, create, error);
        return opening;
    }
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        error = GetLastError();
        CloseHandle(handle);
        opening.status = status_of_open_error(error);
        opening.reason = system_error_text(error);
        return opening;
    }
    opening.kind = std::make_unique<DevicePrinter>(handle, event);
    return opening;
}

} // namespace platform
