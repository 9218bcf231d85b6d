#!/usr/bin/env bash
# The Windows stage of the test command. Cross-builds the library, zeltro and the tests for
# 64-bit Windows with mingw-w64 and runs the tests as Windows programs under Wine (one
# wineserver kept alive for the run, stopped at the end), runs zeltro.exe end to end in a
# pseudo-terminal, and builds and links the 32-bit programs (this machine runs no 32-bit
# Windows code). Installs the Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps mingw-w64 wine64 wine googletest
# Print queues under Wine: the printer tests start a private CUPS scheduler, whose queues
# Wine's spooler reaches through the machine's libcups.
zeltro_install_deps cups

cmake --preset win64-debug >/dev/null
build/win64-debug/wine-run --make-prefix # once, before the first test program, which would wait for it
trap 'build/win64-debug/wine-run --stop-server' EXIT
cmake --build --preset win64-debug # lists each test program's cases by running it under Wine
ctest --preset win64-debug --parallel "$(nproc)"

# zeltro.exe in a pseudo-terminal: the harness is a program of this machine, so it comes
# from a native build pointed at the Windows one.
cmake -S . -B build/wine-e2e -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELTRO_BUILD_EXAMPLES=OFF \
    -DZELTRO_WINDOWS_BUILD="$PWD/build/win64-debug" >/dev/null
cmake --build build/wine-e2e --target zeltro_wine_e2e_tests
ctest --test-dir build/wine-e2e --label-regex wine --output-on-failure

cmake --preset win32-release >/dev/null
cmake --build --preset win32-release
