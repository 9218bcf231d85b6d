// A temporary directory for one test (or one benchmark), removed with everything in it when
// the object goes; and reading a file back whole.
//
//   support::TempDir dir("printer_test");
//   const std::string prn = dir.path("prn");
#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <string>
#include <string_view>

namespace support {

class TempDir {
public:
    // Makes a new directory, named after stem, in the system's temporary folder (TMPDIR
    // where set). The path is canonical: no symbolic link on the way.
    explicit TempDir(std::string_view stem = "test");
    // Removes the tree, first giving back the owner's permissions a test took away.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of name inside the directory.
    std::string path(std::string_view name) const;

private:
    std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

} // namespace support

#endif
