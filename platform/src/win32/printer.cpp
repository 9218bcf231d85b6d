// The printer channel LST over a Windows file handle: a line at a time to character devices,
// through the 256-byte buffer to anything else. Ctrl+C, Ctrl+Break and closing the console
// hand the buffered bytes over before the process ends.
#include "printer.h"

#include "common/io_status.h"
#include "common/printer_buffer.h"

#include <platform/console.h>

#include <windows.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr const char* kPrinterDevice = "PRN";
constexpr std::uint16_t kWriteFailed = 101;
constexpr std::uint16_t kNotOpen = 103;
constexpr std::uint16_t kAccessDenied = 5;
constexpr DWORD kFirstDeviceError = 19; // ERROR_WRITE_PROTECT
constexpr DWORD kLastDeviceError = 31;  // ERROR_GEN_FAILURE
constexpr DWORD kDeviceErrorShift = 131;
constexpr DWORD kSharingViolation = 32;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

HANDLE g_handle = INVALID_HANDLE_VALUE;
bool g_is_device = false;
PrinterBuffer g_buffer;
// The console's control handler runs on a thread of its own: the channel is used under
// this lock, which the handler keeps while the process ends.
SRWLOCK g_lock = SRWLOCK_INIT;

struct Locked {
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Writes bytes until the file refuses; returns how many it took.
std::size_t write_prefix(const char* bytes, std::size_t size) {
    std::size_t taken = 0;
    while (taken < size) {
        DWORD written = 0;
        if (WriteFile(g_handle, bytes + taken, static_cast<DWORD>(size - taken), &written, nullptr) == 0 ||
            written == 0) {
            break;
        }
        taken += written;
    }
    return taken;
}

// Hands the buffer to the file. True when the buffer is empty afterwards.
bool hand_over_buffer() { return hand_over(g_buffer, write_prefix); }

// A device takes each line with one write; a short or failed write refuses the line.
void write_line_to_device(const char* line, std::size_t size) {
    DWORD written = 0;
    if (WriteFile(g_handle, line, static_cast<DWORD>(size), &written, nullptr) == 0 || written != size) {
        set_io_status(kWriteFailed);
    }
}

// Puts a line into the file's buffer; a line the full buffer cannot take is refused (101).
void buffer_line(const char* line, std::size_t size) {
    if (!put_line(g_buffer, line, size, write_prefix)) set_io_status(kWriteFailed);
}

// Ctrl+C, Ctrl+Break, console closed, log-off or shut-down: the buffered lines reach the
// device, then the next handler (the system's) ends the process. The lock stays taken so
// that the main thread adds nothing meanwhile.
BOOL WINAPI on_console_event(DWORD) {
    AcquireSRWLockExclusive(&g_lock);
    if (g_handle != INVALID_HANDLE_VALUE) hand_over_buffer();
    return FALSE;
}

void close_at_exit() { printer_close(); }

void install_hooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    std::atexit(close_at_exit);
}

} // namespace

std::uint16_t status_of_open_error(std::uint32_t error) {
    if (error >= kFirstDeviceError && error <= kLastDeviceError) {
        return static_cast<std::uint16_t>(error + kDeviceErrorShift);
    }
    if (error == kSharingViolation) return kAccessDenied;
    return static_cast<std::uint16_t>(error);
}

std::uint16_t printer_open_prn() { return printer_open(kPrinterDevice); }

std::uint16_t printer_open(const char* name) {
    printer_close();
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return status_of_open_error(GetLastError());
    {
        Locked lock;
        g_handle = handle;
        g_is_device = GetFileType(handle) == FILE_TYPE_CHAR;
        g_buffer.count = 0;
    }
    install_hooks();
    return 0;
}

bool printer_is_device() { return g_is_device; }

std::uint16_t printer_close() {
    Locked lock;
    if (g_handle == INVALID_HANDLE_VALUE) return 0;
    const bool handed_over = hand_over_buffer();
    const bool closed = CloseHandle(g_handle) != 0;
    g_handle = INVALID_HANDLE_VALUE;
    return handed_over && closed ? 0 : kWriteFailed;
}

void PRINTER_LINE(char c) {
    Locked lock;
    if (io_status() != 0) return;
    if (g_handle == INVALID_HANDLE_VALUE) {
        set_io_status(kNotOpen);
        return;
    }
    const char line[] = {c, kCarriageReturn, kLineFeed};
    if (g_is_device) {
        write_line_to_device(line, sizeof line);
    } else {
        buffer_line(line, sizeof line);
    }
}

} // namespace platform
