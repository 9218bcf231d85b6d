// File system of the platform layer, in the Windows path form the library speaks.
//
// Paths given to these functions are Windows-form texts: an optional drive (a letter and a
// colon), backslash or slash separators, a network path beginning with two backslashes.
// On POSIX the whole file system is drive C:, whose root is /: C:\home\ann is /home/ann.
// Other drive letters and network paths do not exist on POSIX; every operation on them
// fails. Every function reports failure through its result and never stops the process or
// writes anything.
#ifndef PLATFORM_FS_H
#define PLATFORM_FS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---- Paths -----------------------------------------------------------------------------

// Turns a Windows-form path into the native one: the drive C: (either case) is dropped,
// every backslash becomes a slash; "C:" alone and "C:name" are relative to the current
// directory. False (native left empty) for another drive, a network path or a path
// holding a code-0 byte. The empty path gives the empty native path and true.
bool NATIVE_PATH(std::string_view path, std::string& native);
// Turns a native path into the Windows form: on POSIX an absolute path gets the drive C:
// (/ is C:\), every slash becomes a backslash, a relative path stays relative. False (path
// left empty) for a native path the Windows form cannot hold: one with a backslash or a
// code-0 byte. On Windows the path is kept as it is.
bool DRIVE_PATH(std::string_view native, std::string& path);

// ---- Current directory -----------------------------------------------------------------

// The current directory in the drive form, "C:\" followed by the native path with its
// slashes turned into backslashes (the root reads "C:\"). When the platform cannot tell
// it, the root of the current drive, "C:\".
std::string CURRENT_DIRECTORY();

// The current directory of drive letter (either case) in the drive form: on POSIX the
// current directory for C and the root "X:\" of any other letter.
std::string DRIVE_DIRECTORY(char letter);

// Changes the current directory to path, relative or absolute. A letter and a colon alone
// select that drive (C: succeeds and keeps the current directory; any other letter fails).
// The empty path does nothing and succeeds.
bool CHANGE_DIRECTORY(std::string_view path);

// The current directory held so that it can be entered again even when its name is longer
// than any text, or when it cannot be read; where each drive has a current directory of its
// own, every drive's is held and put back with it. Release it with FORGET_DIRECTORY.
struct SavedDirectory {
    int handle = -1;
};
// Remembers the current directory; false when it cannot be held.
bool REMEMBER_DIRECTORY(SavedDirectory& saved);
// Makes the remembered directory current again; false when that fails.
bool RETURN_TO_DIRECTORY(const SavedDirectory& saved);
void FORGET_DIRECTORY(SavedDirectory& saved);

// Makes one directory (one level; its parent must exist). False when it cannot be made,
// also when the name is already taken.
bool MAKE_DIRECTORY(std::string_view path);

// ---- Attributes ------------------------------------------------------------------------

inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02; // the name begins with a dot
inline constexpr std::uint32_t kAttrSystem = 0x04; // a device, FIFO or socket
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;       // a regular file
inline constexpr std::uint32_t kAttrReparsePoint = 0x400; // a symbolic link

// The attribute bits of the file or directory that path names (a link is followed, so a
// link to a directory has the directory bit). False when there is no such entry.
bool PATH_ATTRIBUTES(std::string_view path, std::uint32_t& attributes);

// ---- Directory search ------------------------------------------------------------------

// One entry reported by a directory search. The name is the entry's own name, as stored.
struct DirectoryEntry {
    char name[256] = {};
    std::uint8_t name_length = 0;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0; // bytes; 0 for directories
    std::string_view view() const { return {name, name_length}; }
};

enum class SearchKinds : std::uint8_t {
    kFilesOnly, // entries that are not directories (nor links to directories)
    kEverything // every entry, "." and ".." included
};

// A search in progress. Its fields belong to the platform.
struct DirectorySearch {
    void* stream = nullptr;
    SearchKinds kinds = SearchKinds::kEverything;
    std::uint8_t pattern_length = 0;
    char pattern[256] = {};
    // Set when the search stopped because the directory could not be read on: its last
    // false answer was then an error, not the end of the directory.
    bool failed = false;
};

// Searches pattern: a directory path followed by a name that may hold "*" (any run of
// characters) and "?" (any one character); "*.*" matches every entry. Reports the first
// matching entry in entry and returns true, or returns false when nothing matches (also
// for a directory that does not exist or cannot be read). Hidden, system and read-only
// entries are always reported. Symbolic links are reported as links (kAttrReparsePoint,
// never with the directory bit, the size of the file they lead to or 0): a search never
// leads into a linked directory. Names are matched byte for byte, letter case included.
bool FIND_FIRST(std::string_view pattern, SearchKinds kinds, DirectorySearch& search, DirectoryEntry& entry);
// The next matching entry; false when there is none left, or when reading the directory
// failed (search.failed tells which).
bool FIND_NEXT(DirectorySearch& search, DirectoryEntry& entry);
// Ends the search; harmless on a search that found nothing or was already ended.
void FIND_END(DirectorySearch& search);

// ---- Record file -----------------------------------------------------------------------
// A file of fixed 256-byte records with a position counted in records from 0. Writes may
// be held back and handed to the file in blocks; a write the file refuses is reported by
// a later call on the same file (at the latest by RECORD_CLOSE).

inline constexpr std::size_t kRecordSize = 256;

struct RecordFile; // the platform's own state, held by RecordHandle
struct RecordHandle {
    RecordFile* file = nullptr;
};

// Creates the file anew (emptied when it exists) and opens it at record 0.
bool RECORD_CREATE(std::string_view path, RecordHandle& handle);
// Opens an existing file for reading at record 0; a trailing part of a record is not read.
// Writes to it fail.
bool RECORD_OPEN(std::string_view path, RecordHandle& handle);
// Writes one record at the position and moves past it.
bool RECORD_WRITE(RecordHandle& handle, const unsigned char (&record)[kRecordSize]);
// Moves to record number index (the record count is the end of the file).
bool RECORD_SEEK(RecordHandle& handle, std::uint32_t index);
// Reads the record at the position and moves past it; false at the end of the file.
bool RECORD_READ(RecordHandle& handle, unsigned char (&record)[kRecordSize]);
// Tells whether the position is at the end of the file.
bool RECORD_AT_END(RecordHandle& handle, bool& at_end);
// Tells the number of records in the file.
bool RECORD_COUNT(RecordHandle& handle, std::uint32_t& count);
// Hands every held record to the file and closes it; the handle is released even when
// that fails. Harmless on a handle that is not open.
bool RECORD_CLOSE(RecordHandle& handle);

} // namespace platform

#endif
