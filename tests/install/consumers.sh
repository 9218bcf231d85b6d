#!/usr/bin/env bash
# consumers.sh PREFIX CXX [FLAGS]
# Builds the small user program (consumer/) against the library installed under PREFIX, once
# through the CMake package and once through pkg-config, and runs both. FLAGS go to the
# compiler and the linker (the sanitizers of the build that was installed). A shared library
# is found at run time through LD_LIBRARY_PATH, as a user's own prefix would be.
set -euo pipefail
prefix=$1 cxx=$2 flags=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
expected='[12][/C65][/I] root'
libdir=$(dirname "$(ls -d "$prefix"/lib*/pkgconfig "$prefix"/lib/*/pkgconfig 2>/dev/null | head -n 1)")
[ -d "$libdir" ] || { echo "no pkgconfig folder under $prefix"; exit 1; }
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# Through the CMake package.
cmake -S "$here/consumer" -B "$scratch/cmake-build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
got=$("$scratch/cmake-build/consumer")
[ "$got" = "$expected" ] || { echo "CMake consumer printed '$got'"; exit 1; }

# Through pkg-config. The .pc file names no language level: the user asks for C++20.
pc_flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs nuvel32)
case "$pc_flags" in *-std=*) echo "nuvel32.pc forces a language level: $pc_flags"; exit 1 ;; esac
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags "$here/consumer/main.cpp" -o "$scratch/pc-consumer" $pc_flags
got=$("$scratch/pc-consumer")
[ "$got" = "$expected" ] || { echo "pkg-config consumer printed '$got'"; exit 1; }
echo "CMake package and pkg-config consumers work"
