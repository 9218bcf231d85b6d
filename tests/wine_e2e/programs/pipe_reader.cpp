// A Windows program standing for a printer on a named pipe:
//   pipe_reader NAME BYTES OUT
// makes \\.\pipe\NAME with a small buffer, waits for the writer, reads BYTES bytes into the
// file OUT and then stops reading, as a printer that jammed, until the file OUT.done
// appears or a minute has passed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kPipeBuffer = 64;
constexpr DWORD kGiveUpMs = 60000;
constexpr DWORD kPollMs = 50;

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pipe_reader NAME BYTES OUT\n");
        return 2;
    }
    const std::string name = std::string("\\\\.\\pipe\\") + argv[1];
    const long wanted = std::atol(argv[2]);
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, kPipeBuffer,
                                   kPipeBuffer, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (ConnectNamedPipe(pipe, nullptr) == 0 && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    std::string received;
    char chunk[kPipeBuffer];
    while (static_cast<long>(received.size()) < wanted) {
        DWORD read = 0;
        const DWORD size =
            static_cast<DWORD>(std::min<long>(wanted - static_cast<long>(received.size()), sizeof chunk));
        if (ReadFile(pipe, chunk, size, &read, nullptr) == 0 || read == 0) break;
        received.append(chunk, read);
    }
    if (FILE* out = std::fopen(argv[3], "wb")) {
        std::fwrite(received.data(), 1, received.size(), out);
        std::fclose(out);
    }
    // Jammed: nothing more is read until the test says so.
    const std::string done = std::string(argv[3]) + ".done";
    for (DWORD waited = 0; waited < kGiveUpMs && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += kPollMs) {
        Sleep(kPollMs);
    }
    CloseHandle(pipe);
    return 0;
}
