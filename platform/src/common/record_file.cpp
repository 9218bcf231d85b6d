// The file of 256-byte records. Appended records are held in memory and handed to the file
// a block at a time, and records already in the file are read a block at a time, so a
// writer that reads back what it has just appended (a queue kept in the file) costs one
// system call per block instead of one per record.
#include <platform/fs.h>

#include "common/record_io.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace platform {

namespace {
constexpr std::uint32_t kBlockRecords = 128;
} // namespace

struct RecordFile {
    record_io::NativeFile file = 0;
    bool failed = false;        // a write the file refused: every later call fails
    std::uint32_t position = 0; // in records
    std::uint32_t on_disk = 0;  // records [0, on_disk) are in the file
    std::uint32_t held = 0;     // records [on_disk, on_disk + held) are in `pending`
    std::uint32_t cached_first = 0;
    std::uint32_t cached = 0; // records [cached_first, cached_first + cached) in `cache`
    unsigned char pending[kBlockRecords * kRecordSize];
    unsigned char cache[kBlockRecords * kRecordSize];

    std::uint32_t count() const { return on_disk + held; }
};

namespace {

std::uint64_t offset_of(std::uint32_t index) { return std::uint64_t{index} * kRecordSize; }

// Hands the held records to the file.
bool flush(RecordFile& f) {
    if (f.held == 0) return true;
    if (!record_io::write_at(f.file, f.pending, f.held * kRecordSize, offset_of(f.on_disk))) {
        f.failed = true;
        return false;
    }
    f.on_disk += f.held;
    f.held = 0;
    return true;
}

bool usable(const RecordHandle& handle) { return handle.file != nullptr && !handle.file->failed; }

} // namespace

bool RECORD_CREATE(std::string_view path, RecordHandle& handle) {
    RECORD_CLOSE(handle);
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    record_io::NativeFile opened = 0;
    if (!record_io::create(native, opened)) return false;
    auto* file = new (std::nothrow) RecordFile;
    if (file == nullptr) {
        record_io::close(opened);
        return false;
    }
    file->file = opened;
    handle.file = file;
    return true;
}

bool RECORD_OPEN(std::string_view path, RecordHandle& handle) {
    RECORD_CLOSE(handle);
    std::string native;
    if (!NATIVE_PATH(path, native) || native.empty()) return false;
    record_io::NativeFile opened = 0;
    std::uint64_t size = 0;
    if (!record_io::open_existing(native, opened, size)) return false;
    const std::uint64_t records = size / kRecordSize; // a trailing part of a record is not one
    auto* file = new (std::nothrow) RecordFile;
    if (file == nullptr || records > (std::numeric_limits<std::uint32_t>::max)()) {
        delete file;
        record_io::close(opened);
        return false;
    }
    file->file = opened;
    file->on_disk = static_cast<std::uint32_t>(records);
    handle.file = file;
    return true;
}

bool RECORD_WRITE(RecordHandle& handle, const unsigned char (&record)[kRecordSize]) {
    if (!usable(handle)) return false;
    RecordFile& f = *handle.file;
    const std::uint32_t at = f.position;
    if (at == f.count()) {
        if (f.held == kBlockRecords && !flush(f)) return false;
        std::memcpy(f.pending + f.held * kRecordSize, record, kRecordSize);
        ++f.held;
    } else if (at >= f.on_disk) {
        std::memcpy(f.pending + (at - f.on_disk) * kRecordSize, record, kRecordSize);
    } else {
        if (!record_io::write_at(f.file, record, kRecordSize, offset_of(at))) {
            f.failed = true;
            return false;
        }
        if (at >= f.cached_first && at < f.cached_first + f.cached)
            std::memcpy(f.cache + (at - f.cached_first) * kRecordSize, record, kRecordSize);
    }
    ++f.position;
    return true;
}

bool RECORD_SEEK(RecordHandle& handle, std::uint32_t index) {
    if (!usable(handle) || index > handle.file->count()) return false;
    handle.file->position = index;
    return true;
}

bool RECORD_READ(RecordHandle& handle, unsigned char (&record)[kRecordSize]) {
    if (!usable(handle)) return false;
    RecordFile& f = *handle.file;
    const std::uint32_t at = f.position;
    if (at >= f.count()) return false;
    if (at >= f.on_disk) {
        std::memcpy(record, f.pending + (at - f.on_disk) * kRecordSize, kRecordSize);
    } else {
        if (at < f.cached_first || at >= f.cached_first + f.cached) {
            const std::uint32_t n = (std::min)(kBlockRecords, f.on_disk - at);
            f.cached = 0;
            if (!record_io::read_at(f.file, f.cache, n * kRecordSize, offset_of(at))) return false;
            f.cached_first = at;
            f.cached = n;
        }
        std::memcpy(record, f.cache + (at - f.cached_first) * kRecordSize, kRecordSize);
    }
    ++f.position;
    return true;
}

bool RECORD_AT_END(RecordHandle& handle, bool& at_end) {
    at_end = true;
    if (!usable(handle)) return false;
    at_end = handle.file->position >= handle.file->count();
    return true;
}

bool RECORD_COUNT(RecordHandle& handle, std::uint32_t& count) {
    count = 0;
    if (!usable(handle)) return false;
    count = handle.file->count();
    return true;
}

bool RECORD_CLOSE(RecordHandle& handle) {
    if (handle.file == nullptr) return true;
    RecordFile* f = handle.file;
    handle.file = nullptr;
    bool ok = !f->failed && flush(*f);
    if (!record_io::close(f->file)) ok = false;
    delete f;
    return ok;
}

} // namespace platform
