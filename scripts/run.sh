#!/usr/bin/env bash
# Builds the command (release) and runs it with the given arguments. Unless ZELTRO_PRN
# names a printer, the lines go into build/printer.out, which is shown afterwards, so the
# command can be seen working without a printer attached. With no arguments it feeds 3
# lines with the mark "*" (code 42).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps

cmake --preset release >/dev/null
cmake --build --preset release --target zeltro >/dev/null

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
