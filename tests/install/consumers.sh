#!/usr/bin/env bash
# consumers.sh PREFIX CXX [FLAGS]
# Builds the small user program (consumer/) against the library installed under PREFIX, once
# through the CMake package and once through pkg-config, and runs both; then builds the
# example programs (examples/) on their own against it and runs them, the screen program
# without any terminal. FLAGS go to the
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
# Debian's CMake does not look in PREFIX/lib64, where an RPM system's CMake finds the
# package: for such a prefix the library folder's cmake folder is searched too.
cmake_prefix=$prefix
[ "$(basename "$libdir")" != lib64 ] || cmake_prefix="$prefix;$libdir/cmake"

# Through the CMake package.
cmake -S "$here/consumer" -B "$scratch/cmake-build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$cmake_prefix" -DCMAKE_CXX_FLAGS="$flags" \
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

# The examples, as a project of their own that finds the installed package.
cmake -S "$here/../../examples" -B "$scratch/examples" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$cmake_prefix" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$scratch/examples" >/dev/null
bin=$scratch/examples
expect() { # expect WHAT EXPECTED COMMAND...
    local what=$1 want=$2 got
    shift 2
    got=$("$@") || { echo "$what failed: $*"; exit 1; }
    [ "$got" = "$want" ] || { printf '%s printed:\n%s\nexpected:\n%s\n' "$what" "$got" "$want"; exit 1; }
}
expect "string_tool find" $'at 1\nat 5\nat 8\n3 matches' "$bin/string_tool" find 'a?c' abcxaycabc
expect "string_tool replace" 'one two ONE' "$bin/string_tool" replace 2 one ONE 'one two one'
expect "string_tool words" $'red\ngreen\nblue' "$bin/string_tool" words ', ' 'red, green,,blue'
expect "string_tool base" '11111111' "$bin/string_tool" base 16 2 ff
expect "string_tool thousands" '-1.234.567' "$bin/string_tool" thousands -1234567
if "$bin/string_tool" base 10 2 2147483648 2>/dev/null; then echo "string_tool took a number too large"; exit 1; fi

mkdir -p "$scratch/work/tree/a/b" "$scratch/work/tree/c" "$scratch/tmp"
printf 'hi\n' >"$scratch/work/notes.txt"
drive=C:$(printf '%s' "$scratch/work" | tr / '\\')
expect "path_tool" "notes.txt
  full path   $drive\\notes.txt
  native      $scratch/work/notes.txt
  directory   $drive\\
  name        notes.txt
  valid       yes
  exists      a file of 3 bytes" sh -c 'cd "$1" && "$2" notes.txt' - "$scratch/work" "$bin/path_tool"
# Breadth first, in the order the directory lists its entries: compared sorted.
expect "path_tool --tree" $'tree\\a\ntree\\a\\b\ntree\\c' \
       sh -c 'cd "$1" && TMP="$2" "$3" --tree tree >../tree.out && LC_ALL=C sort ../tree.out' \
       - "$scratch/work" "$scratch/tmp" "$bin/path_tool"
[ -z "$(ls -A "$scratch/tmp")" ] || { echo "path_tool left its list file"; exit 1; }

# No terminal at all: a session of its own, no controlling terminal, input from /dev/null.
setsid --wait "$bin/screen_clock" 0 </dev/null >"$scratch/clock.out" 2>&1 ||
    { echo "screen_clock without a terminal failed:"; cat "$scratch/clock.out"; exit 1; }
[ ! -s "$scratch/clock.out" ] || { echo "screen_clock without a terminal wrote:"; cat "$scratch/clock.out"; exit 1; }
echo "CMake package and pkg-config consumers and the examples work"
