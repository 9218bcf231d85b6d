#!/usr/bin/env bash
# The release builds as CI checks them, and their Debian packages:
#   ci-release  static library, warnings as errors; its packages zeltro and libnuvel32-dev
#   ci-shared   shared library, warnings as errors; its packages add libnuvel32-<major>
# Each package set is made by plain `cpack -G DEB`, must pass lintian without errors or
# warnings, and is unpacked into a scratch root: the command runs from there and the
# package consumers (tests/install/consumers.sh) build against it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps pkg-config libcups2-dev lintian

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for preset in ci-release ci-shared; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    build=build/$preset
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    ls "$build"/*.deb

    # lintian: any error or warning fails (informational tags are printed, not counted).
    report=$(lintian --fail-on error,warning "$build"/*.deb) || { echo "$report"; exit 1; }
    [ -z "$report" ] || echo "$report"

    root=$scratch/$preset
    for deb in "$build"/*.deb; do dpkg-deb -x "$deb" "$root"; done
    test -f "$root/usr/share/man/man1/zeltro.1.gz"
    test -f "$root/usr/include/nuvel32/nuvel32.h"
    [ "$(ls "$root/usr/include")" = nuvel32 ]
    # The command needs a terminal: script(1) gives it one; the printer is a file.
    ZELTRO_PRN="$root/printer" script -qec "$root/usr/bin/zeltro 3/C42" /dev/null >/dev/null </dev/null || true
    printf '*\r\n*\r\n*\r\n' | cmp - "$root/printer"
    tests/install/consumers.sh "$root/usr" "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
done
echo "release builds and packages clean"
