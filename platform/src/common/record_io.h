// What the file of 256-byte records needs from the OS: create or open a file, move bytes at an
// offset, close it. Each OS folder's fs_records.cpp provides these; the records, their
// blocks and the position live in common/record_file.cpp.
#ifndef PLATFORM_COMMON_RECORD_IO_H
#define PLATFORM_COMMON_RECORD_IO_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::record_io {

// An open file: a descriptor or a handle, as the OS has it.
using NativeFile = std::intptr_t;

// Creates the file at the native path anew (emptied when it exists), open for reading and
// writing.
bool create(const std::string& native, NativeFile& file);
// Opens an existing file at the native path for reading only and tells its size in bytes.
bool open_existing(const std::string& native, NativeFile& file, std::uint64_t& size);
// Writes or reads all size bytes at offset, going on after short transfers.
bool write_at(NativeFile file, const unsigned char* bytes, std::size_t size, std::uint64_t offset);
bool read_at(NativeFile file, unsigned char* bytes, std::size_t size, std::uint64_t offset);
// Releases the file; false when the OS reports a failure.
bool close(NativeFile file);

} // namespace platform::record_io

#endif
