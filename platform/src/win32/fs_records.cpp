// The record file's file operations on Windows: a file handle, read and written at offsets.
#include "common/record_io.h"

#include <windows.h>

namespace platform::record_io {

namespace {

constexpr DWORD kLargestTransfer = 1U << 30;

HANDLE handle_of(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

OVERLAPPED at_offset(std::uint64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

DWORD chunk(std::size_t size) { return size < kLargestTransfer ? static_cast<DWORD>(size) : kLargestTransfer; }

// Moves size bytes between memory and the file at offset with ReadFile or WriteFile,
// resuming after short transfers.
template <typename Bytes, typename Transfer>
bool transfer_all(Transfer transfer, NativeFile file, Bytes* bytes, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        OVERLAPPED where = at_offset(offset);
        DWORD moved = 0;
        if (transfer(handle_of(file), bytes, chunk(size), &moved, &where) == 0 || moved == 0) return false;
        bytes += moved;
        size -= moved;
        offset += moved;
    }
    return true;
}

} // namespace

bool create(const std::string& native, NativeFile& file) {
    HANDLE handle = CreateFileA(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    file = reinterpret_cast<NativeFile>(handle);
    return true;
}

bool open_existing(const std::string& native, NativeFile& file, std::uint64_t& size) {
    HANDLE handle = CreateFileA(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER bytes{};
    if (GetFileSizeEx(handle, &bytes) == 0 || bytes.QuadPart < 0) {
        CloseHandle(handle);
        return false;
    }
    file = reinterpret_cast<NativeFile>(handle);
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return true;
}

bool write_at(NativeFile file, const unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return transfer_all(WriteFile, file, bytes, size, offset);
}

bool read_at(NativeFile file, unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return transfer_all(ReadFile, file, bytes, size, offset);
}

bool close(NativeFile file) { return CloseHandle(handle_of(file)) != 0; }

} // namespace platform::record_io
