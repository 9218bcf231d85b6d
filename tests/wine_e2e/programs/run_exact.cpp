// A Windows program that starts another with an exact command line, as a program (not a
// shell) does with CreateProcessA:
//   run_exact PROGRAM LINE_FILE CODE_FILE [AFTER]
// starts PROGRAM (a Windows path) with the bytes of LINE_FILE as its whole command line, on
// this console, waits for it and writes its exit code in decimal to CODE_FILE; then writes
// AFTER, when given, to the console where the program left the cursor (as a shell's prompt
// would land). Ctrl+C on the
// console reaches the program started; this one lets it pass and keeps waiting.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI let_pass(DWORD) { return TRUE; }

bool read_all(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: run_exact PROGRAM LINE_FILE CODE_FILE [AFTER]\n");
        return 2;
    }
    std::string line;
    if (!read_all(argv[2], line)) return 3;
    SetConsoleCtrlHandler(let_pass, TRUE); // a handler, not the ignore flag, which children inherit
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) == 0) {
        std::fprintf(stderr, "CreateProcessA failed: %lu\n", GetLastError());
        return 4;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) return 5;
    std::fprintf(out, "%lu", static_cast<unsigned long>(code));
    std::fclose(out);
    if (argc == 5) {
        std::fputs(argv[4], stdout);
        std::fflush(stdout);
    }
    return 0;
}
