// The file of 256-byte records. Appended records are held in memory and handed to the file
// a block at a time, and records already in the file are read a block at a time, so a
// writer that reads back what it has just appended (a queue kept in the file) costs one
// system call per block instead of one per record.
#include <platform/fs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::uint32_t kBlockRecords = 128;
constexpr mode_t kNewFileMode = 0666; // narrowed by the process's umask
} // namespace

struct RecordFile {
    int fd = -1;
    bool failed = false;           // a write the file refused: every later call fails
    std::uint32_t position = 0;    // in records
    std::uint32_t on_disk = 0;     // records [0, on_disk) are in the file
    std::uint32_t held = 0;        // records [on_disk, on_disk + held) are in `pending`
    std::uint32_t cached_first = 0;
    std::uint32_t cached = 0;      // records [cached_first, cached_first + cached) in `cache`
    unsigned char pending[kBlockRecords * kRecordSize];
    unsigned char cache[kBlockRecords * kRecordSize];

    std::uint32_t count() const { return on_disk + held; }
};

namespace {

off_t offset_of(std::uint32_t index) { return static_cast<off_t>(index) * static_cast<off_t>(kRecordSize); }

// Moves size bytes between memory and the file at offset with pread or pwrite, resuming
// after short transfers and interruptions.
template <typename Bytes, typename Transfer>
bool transfer_all(Transfer transfer, int fd, Bytes* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = transfer(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool write_all(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    return transfer_all(pwrite, fd, bytes, size, offset);
}

bool read_all(int fd, unsigned char* bytes, std::size_t size, off_t offset) {
    return transfer_all(pread, fd, bytes, size, offset);
}

// Hands the held records to the file.
bool flush(RecordFile& f) {
    if (f.held == 0) return true;
    if (!write_all(f.fd, f.pending, f.held * kRecordSize, offset_of(f.on_disk))) {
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
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return false;
    auto* file = new (std::nothrow) RecordFile;
    if (file == nullptr) {
        close(fd);
        return false;
    }
    file->fd = fd;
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
        if (!write_all(f.fd, record, kRecordSize, offset_of(at))) {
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
            const std::uint32_t n = std::min(kBlockRecords, f.on_disk - at);
            f.cached = 0;
            if (!read_all(f.fd, f.cache, n * kRecordSize, offset_of(at))) return false;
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
    if (close(f->fd) != 0) ok = false;
    delete f;
    return ok;
}

} // namespace platform
