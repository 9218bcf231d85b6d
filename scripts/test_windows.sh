#!/usr/bin/env bash
# The Windows stage of the test command. Cross-builds the library, zeltro and the tests for
# 64-bit Windows with mingw-w64 and runs the tests as Windows programs under Wine (one
# wineserver kept alive for the run, stopped at the end), runs zeltro.exe end to end in a
# pseudo-terminal, makes the Windows downloads of both release presets (the 64-bit ones
# without Wine) and tests the 64-bit ones under Wine, and builds and links the 32-bit
# programs (this machine runs no 32-bit Windows code). Installs the Debian packages it needs
# when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps mingw-w64 wine64 wine googletest --no-install-recommends nsis zip unzip groff
# Print queues under Wine: the printer tests start a private CUPS scheduler, whose queues
# Wine's spooler reaches through the machine's libcups.
zeltro_install_deps cups

cmake --preset win64-debug >/dev/null
build/win64-debug/wine-run --make-prefix # once, before the first test program, which would wait for it
trap 'build/win64-debug/wine-run --stop-server' EXIT

# A second drive D: and a network share \\SERVER\share in the test prefix, each a folder of
# the build, for the path tests (which skip what the prefix lacks).
wine_drives="$PWD/build/win64-debug/wine-drives"
dosdevices=build/win64-debug/wine-prefix/dosdevices
mkdir -p "$wine_drives/d" "$wine_drives/share" "$dosdevices/unc/SERVER"
ln -sfn "$wine_drives/d" "$dosdevices/d:"
ln -sfn "$wine_drives/share" "$dosdevices/unc/SERVER/share"
cmake --build --preset win64-debug
# Wine now and then fails to start a program at all: one CI run saw a test program end in
# 0.03 s with a failure status and no output, before the program's own first line; thousands
# of runs of the same tests here did not repeat it. A test that fails is run once more, and
# passes only if that second run passes; its first failure and output stay in the log.
wine_retry=(--repeat until-pass:2)
ctest --preset win64-debug --parallel "$(nproc)" "${wine_retry[@]}"

# zeltro.exe in a pseudo-terminal: the harness is a program of this machine, so it comes
# from a native build pointed at the Windows one.
cmake -S . -B build/wine-e2e -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELTRO_BUILD_EXAMPLES=OFF \
    -DZELTRO_WINDOWS_BUILD="$PWD/build/win64-debug" >/dev/null
cmake --build build/wine-e2e --target zeltro_wine_e2e_tests
ctest --test-dir build/wine-e2e --label-regex wine --output-on-failure "${wine_retry[@]}"

# ---- the Windows downloads ----------------------------------------------------------------
# A user's release build and its packages run no Wine: here every Wine program, on PATH and
# where the build looks for it, is a stand-in that fails when started. Afterwards the build
# folder is configured again with the real Wine, for its wine-run script.
no_wine=$(mktemp -d)
for program in wine wine64 wineserver; do
    printf '#!/bin/sh\necho "Wine was started: $0 $*" >&2\nexit 99\n' >"$no_wine/$program"
    chmod +x "$no_wine/$program"
done
PATH="$no_wine:$PATH" cmake --preset win64-release -DZELTRO_WINE64="$no_wine/wine64" \
    -DZELTRO_WINESERVER="$no_wine/wineserver" >/dev/null
rm -f build/win64-release/*.zip build/win64-release/*-setup.exe
PATH="$no_wine:$PATH" cmake --build --preset win64-release --target package
cmake --preset win64-release -UZELTRO_WINE64 -UZELTRO_WINESERVER >/dev/null
rm -rf "$no_wine"
tests/install/windows/windows_release_test.sh build/win64-release build/win64-debug/wine-run

cmake --preset win32-release >/dev/null
rm -f build/win32-release/*.zip build/win32-release/*-setup.exe
cmake --build --preset win32-release --target package
ls -l build/win32-release/*.zip build/win32-release/*-setup.exe
# Without 32-bit Wine, the build's wine-run says what is missing.
if [ ! -x /usr/lib/wine/wine ]; then
    status=0
    message=$(build/win32-release/wine-run build/win32-release/zeltro32/zeltro.exe 2>&1) || status=$?
    [ "$status" -eq 127 ] && [[ $message == *"wine32 is missing"* ]] ||
        { echo "wine-run of the 32-bit build did not say that wine32 is missing: $message"; exit 1; }
fi
