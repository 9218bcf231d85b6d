#!/usr/bin/env bash
# strings_only.sh PREFIX CXX [FLAGS]
# A program that uses only the string routines links against the library installed under
# PREFIX without libcups: neither the pkg-config file (static link line included) nor the
# CMake package names it, and the program does not load it. The library reaches CUPS queues
# by loading libcups itself when one is opened.
set -euo pipefail
prefix=$1 cxx=$2 flags=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
libdir=$(dirname "$(ls -d "$prefix"/lib*/pkgconfig "$prefix"/lib/*/pkgconfig 2>/dev/null | head -n 1)")
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

pc_libs=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs --static nuvel32)
case "$pc_libs" in *-lcups*) echo "nuvel32.pc links libcups: $pc_libs"; exit 1 ;; esac
if grep -rlqE "libcups|-lcups" "$libdir"/cmake/nuvel32; then
    echo "the CMake package names libcups:"; grep -rnE "libcups|-lcups" "$libdir"/cmake/nuvel32; exit 1
fi

cat >"$scratch/upper.cpp" <<'CPP'
#include <nuvel32/nuvel32.h>

#include <cstdio>

int main() {
    nuvel32::ShortString text("abc");
    std::printf("%zu\n", static_cast<std::size_t>(nuvel32::POSSTART("b", text, 1)));
    return 0;
}
CPP
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags "$scratch/upper.cpp" -o "$scratch/upper" $pc_libs
[ "$("$scratch/upper")" = 2 ] || { echo "the strings-only program printed $("$scratch/upper")"; exit 1; }
if ldd "$scratch/upper" | grep -q libcups; then
    echo "the strings-only program loads libcups:"; ldd "$scratch/upper"; exit 1
fi
echo "a strings-only program links and runs without libcups"
