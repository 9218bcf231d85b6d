// File names, paths, directories and temporary names.
//
// Handing a path to the native file API (fopen, std::filesystem): convert it with
// NATIVE_PATH, and a native path back with DRIVE_PATH. On Linux drive C: is the root /:
// C:\tmp\x.txt is /tmp/x.txt; other drives do not exist. On Windows both are the identity.
//
// Paths are in the Windows form: an optional drive (a letter and a colon), backslash
// separators, network paths beginning with two backslashes. A slash separates as well, as
// on Windows itself: the routines that split, walk or reach the file system take it as a
// backslash, and the paths they build (PATHOF, FEXPAND2, SUBDIR's list, TMPFILE) use
// backslashes only. The name checkers alone (VALIDNAME and its kin) judge a name as written,
// where a slash is a reserved character. On POSIX the whole file system is drive
// C:, whose root is /. No routine stops the process or writes anything: each answers
// through its result. Names and paths are taken as TextView: a ShortString, a std::string,
// a std::string_view or a C string, of which the first 255 characters count. Positions,
// lengths and fault positions are std::size_t (values 0 to 255).
#ifndef NUVEL32_PATHS_H
#define NUVEL32_PATHS_H

#include <nuvel32/export.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include <nuvel32/byte.h>
#include <nuvel32/short_string.h>

namespace nuvel32 {

// ---- File-name validity ----------------------------------------------------------------
// The checkers return 0 for an acceptable name, otherwise a small number that for most
// rules is the 1-based position of the fault in the name.

// The Windows rules, applied unconditionally.
[[nodiscard]] NUVEL32_API std::size_t VALIDNAME(TextView name) noexcept;
// Windows rules: no empty name, no trailing dot, none of / : | < > " or bytes 0 to 32
// (a network name is only checked for a colon), wildcards only in the last component, a
// letter before a drive colon, no doubled backslash, no reserved device name.
[[nodiscard]] NUVEL32_API std::size_t VALIDNAMEWIN(TextView name) noexcept;
// DOS rules: the Windows rules with the DOS reserved set, no "...", at most one dot in a
// component, and no lone backslash as a component (so no trailing backslash, no bare root).
[[nodiscard]] NUVEL32_API std::size_t VALIDNAMEDOS(TextView name) noexcept;

// Position of the first occurrence of the earliest member of the DOS reserved set that
// the text holds: , ; = byte 21 + space / : | < > " then (when wildcards is true) ? *,
// then the bytes 0 to 32. 0 when the text holds none of them.
[[nodiscard]] NUVEL32_API std::size_t CHARRESERVED(TextView text, bool wildcards) noexcept;

// True when the name part of a name or path (extension ignored, letter case ignored) is a
// reserved device name: COM1 to COM4, LPT1 to LPT9, AUX, NUL, PRN, CON.
[[nodiscard]] NUVEL32_API bool NAMERESERVED(TextView text) noexcept;

// Whether the library runs under DOS: never, here.
[[nodiscard]] NUVEL32_API bool UNDERDOS() noexcept;

// ---- Path pieces and expansion ---------------------------------------------------------

// The directory part of a path: its drive (first character and colon) when it has a colon,
// and everything up to its last backslash, slashes turned into backslashes.
[[nodiscard]] NUVEL32_API ShortString PATHOF(TextView path) noexcept;
// Everything after the last backslash (and after a drive colon), extension included.
[[nodiscard]] NUVEL32_API ShortString NAMEOF(TextView path) noexcept;
// The drive letter in upper case, or the character of code 0 when the path has no drive.
[[nodiscard]] NUVEL32_API char CHARDRIVER(TextView path) noexcept;
// The drive number (A 1 to Z 26), or 255 when the path has no drive.
[[nodiscard]] NUVEL32_API Byte NUMDRIVER(TextView path) noexcept;

// Replaces every environment variable written as %NAME% (name compared without regard to
// the case of a to z) by its value, again and again from the start of the text. When a
// variable is not set or empty, a percent sign is left over, or the replacements do not
// come to an end (a variable that keeps bringing back variables is stopped after 4096
// replacements), the text comes back unchanged. With full_path true the result is then
// made an absolute path without "." and ".." components (see FEXPAND2).
[[nodiscard]] NUVEL32_API ShortString ESPANSIONE(TextView text, bool full_path);
// ESPANSIONE(text, false).
[[nodiscard]] NUVEL32_API ShortString EXPANDENVIRONMENT(TextView text);
// ESPANSIONE(text, true): relative paths are joined to the current directory (of their
// drive), "." and ".." components are removed without climbing above the drive's root or a
// network path's share, letter case is kept.
[[nodiscard]] NUVEL32_API ShortString FEXPAND2(TextView text);
// The full path (FEXPAND2) shortened for display to at most max_length characters when it
// can be: leading directories give way to "..."; the drive and the last component always
// stay, so the result can be longer than max_length.
[[nodiscard]] NUVEL32_API ShortString TRUNCPATH(TextView path, std::size_t max_length);

// ---- Directories -----------------------------------------------------------------------

// The size of a file in bytes (2147483647 for a file of 2 GiB or more), or -1 when there is
// no such file. Directories, names ending in a dot and names with wildcards give -1.
[[nodiscard]] NUVEL32_API std::int32_t EXIST(TextView name);
// True when the path names an existing directory.
[[nodiscard]] NUVEL32_API bool ISDIR(TextView path);
// True when the directory holds no entry other than "." and "..", and also when it does
// not exist or cannot be read (a file, or nothing at all).
[[nodiscard]] NUVEL32_API bool DIREMPTY(TextView directory);

// Creates every missing directory of a path (slashes or backslashes between its
// components), entering each in turn, and puts the current directory back before it
// returns, on every way out. Returns the VALIDNAME fault of the path in the backslash form
// (1 to 255) for an invalid path; 0 when at least one directory was created; -1 when the drive
// cannot be selected, for a network path (nothing is created) or when the current
// directory cannot be held to return to; -2 when a ".." component cannot be entered; -3
// when a directory can neither be entered nor created and entered (a name with wildcards
// is never created); -4 when every directory already existed.
NUVEL32_API std::int16_t NEWDIR(TextView path);

// Writes every directory below directory, breadth first, into the list file: one 256-byte
// record per directory, a length byte of 255 and the path padded with code-0 bytes. The
// paths begin with directory (its slashes written as backslashes, with a backslash added),
// so they are relative when it is.
// A directory whose path would be longer than 255 characters is neither recorded nor
// walked; a symbolic link to a directory is never followed. While it works, a waiting key
// is read: Escape stops the listing. Returns 0 when done, 1 when the list file cannot be
// created, written or read, 2 when stopped by Escape; the records written stay in the file.
NUVEL32_API Byte SUBDIR(TextView directory, TextView list_file);

// ---- Temporary file names --------------------------------------------------------------

// A free full name for a temporary file named like name (a plain valid file name without
// wildcards), in the directory named by TMP, else TEMP, else (on POSIX) TMPDIR, else the
// current directory; a missing directory is created. When name is taken, the first free variant with an
// eight-character numbered stem (report00.txt, report01.txt, ...). No file is created.
// The empty text when no name can be found or the full name would be longer than 255.
[[nodiscard]] NUVEL32_API ShortString TMPFILE(TextView name);

// ---- Drive form and native paths ---------------------------------------------------------

// The native path of a path in the drive form: on Linux C:\home\ann\x.txt is
// /home/ann/x.txt, C:x.txt is x.txt, C: alone is ".", backslashes become slashes. Empty for
// another drive, a network path, a path holding a code-0 byte, or a path longer than 255
// characters (the whole path is looked at, never cut: a cut one would name another file).
// A std::string, as the native interfaces take it: std::ofstream f(NATIVE_PATH(p)),
// std::filesystem::path(NATIVE_PATH(p)), std::fopen(NATIVE_PATH(p).c_str(), "rb").
[[nodiscard]] NUVEL32_API std::string NATIVE_PATH(std::string_view path);
// The drive form of a native path: on Linux /home/ann is C:\home\ann and a relative path
// stays relative, with backslashes. Empty when the path has none: it holds a backslash or a
// code-0 byte, or its drive form would be longer than 255 characters (native paths can be
// longer than any text: the whole path is looked at, never cut).
[[nodiscard]] NUVEL32_API ShortString DRIVE_PATH(std::string_view native);

// ---- Reading SUBDIR's list file -----------------------------------------------------------

// The directory names in a list file that SUBDIR wrote, in order:
//   for (const ShortString& dir : SubdirRecords("C:\\tmp\\dirs.dat")) use(dir);
// It is an input range: SubdirRecords(list) | std::views::take(2) reads the first two names.
// Only a file is read: a directory, device, FIFO or socket, like a file that cannot be
// opened, reads as no names and is not opened (is_open() tells). Holds the open file and a
// block of its records until destroyed; begin() starts again from the first name.
class NUVEL32_API SubdirRecords {
public:
    explicit SubdirRecords(TextView list_file);
    ~SubdirRecords();
    SubdirRecords(const SubdirRecords&) = delete;
    SubdirRecords& operator=(const SubdirRecords&) = delete;
    // Moving hands the open file over; iterators of the one moved from are then spent.
    SubdirRecords(SubdirRecords&& other) noexcept;
    SubdirRecords& operator=(SubdirRecords&& other) noexcept;

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ShortString;
        using difference_type = std::ptrdiff_t;
        using pointer = const ShortString*;
        using reference = const ShortString&;
        iterator() = default;
        reference operator*() const noexcept { return owner_->name_; }
        pointer operator->() const noexcept { return &owner_->name_; }
        iterator& operator++() noexcept {
            if (!owner_->next()) owner_ = nullptr;
            return *this;
        }
        void operator++(int) noexcept { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.owner_ == b.owner_; }
        friend bool operator!=(const iterator& a, const iterator& b) noexcept { return a.owner_ != b.owner_; }

    private:
        friend class SubdirRecords;
        explicit iterator(SubdirRecords* owner) noexcept : owner_(owner) {}
        SubdirRecords* owner_ = nullptr;
    };

    [[nodiscard]] bool is_open() const noexcept { return file_ != nullptr; }
    [[nodiscard]] iterator begin() noexcept;
    [[nodiscard]] iterator end() noexcept { return {}; }

private:
    bool next() noexcept;  // reads the next record into name_; false at the end
    void* file_ = nullptr; // the platform's record file, read as SUBDIR wrote it
    ShortString name_;
};

} // namespace nuvel32

#endif
