// version_info PROGRAM.exe
// Prints what Windows reads from a program's version resource, one "name=value" per line:
// the fixed file and product versions and the texts of the US English string table. Exit
// code 1 when the program has no version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The "a.b.c.d" form of a version held as two 32-bit halves.
std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: version_info PROGRAM.exe\n", stderr);
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        std::fprintf(stderr, "%s has no version information\n", argv[1]);
        return 1;
    }
    std::vector<char> data(size);
    if (GetFileVersionInfoA(argv[1], 0, size, data.data()) == 0) {
        std::fprintf(stderr, "%s: the version information cannot be read\n", argv[1]);
        return 1;
    }
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", &value, &length) != 0 && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        std::printf("FixedFileVersion=%s\n", dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
        std::printf("FixedProductVersion=%s\n", dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    }
    static const char* const names[] = {"ProductName",     "FileVersion",    "ProductVersion",
                                        "FileDescription", "LegalCopyright", "CompanyName"};
    for (const char* name : names) {
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (VerQueryValueA(data.data(), path.c_str(), &value, &length) != 0 && length > 0) {
            std::printf("%s=%s\n", name, static_cast<const char*>(value));
        }
    }
    return 0;
}
