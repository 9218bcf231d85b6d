#!/usr/bin/env bash
# Builds the command (release) and runs it with the given arguments. Unless ZELTRO_PRN
# names a printer, the lines go into build/printer.out, which is shown afterwards, so the
# command can be seen working without a printer attached. With no arguments it feeds 3
# lines with the mark "*" (code 42). Needs only a C++20 compiler and CMake, with Ninja or
# make; the release build configures no tests, so no test library is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

have() { command -v "$1" >/dev/null 2>&1; }
if ! have cmake || ! { have c++ || have g++ || have clang++; } || ! { have ninja || have make; }; then
    source scripts/deps.sh
    zeltro_install_deps
fi

# The release preset uses Ninja; without it, make does the same build. A build folder keeps
# the generator it was made with.
generator=()
cache=build/release/CMakeCache.txt
if [ -f "$cache" ]; then
    generator=(-G "$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")")
elif ! have ninja; then
    generator=(-G "Unix Makefiles")
fi
if [ ! -f "$cache" ]; then
    echo "Configuring the release build in build/release ..."
fi
# CMake's routine progress lines are left out; the project's own notes (what this build
# leaves out, and which package brings it) are shown. On failure everything is shown.
routine='^-- (The [A-Z]+ compiler identification|Detecting|Check for working|Configuring done|Generating done|Build files have been written)'
configure_output=$(cmake --preset release "${generator[@]}") || { printf '%s\n' "$configure_output"; exit 1; }
printf '%s\n' "$configure_output" | grep '^-- ' | grep -Ev "$routine" || true
cmake --build --preset release --target zeltro

[ $# -eq 0 ] && set -- 3/C42
if [ -z "${ZELTRO_PRN:-}" ]; then
    export ZELTRO_PRN="$PWD/build/printer.out"
    show_printer=1
fi
status=0
build/release/zeltro32/zeltro "$@" || status=$?
if [ -n "${show_printer:-}" ]; then
    echo "--- exit code $status; bytes sent to the printer ($ZELTRO_PRN):"
    od -An -c "$ZELTRO_PRN" | head -n 20
fi
exit "$status"
