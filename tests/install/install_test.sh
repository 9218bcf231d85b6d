#!/usr/bin/env bash
# install_test.sh BUILD_DIR CONSUMER_DIR CXX SANITIZE_FLAGS
set -euo pipefail
build=$1 consumer=$2 cxx=$3 flags=${4:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
expected='[12][/C65][/I] root'

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

# Through the CMake package.
cmake -S "$consumer" -B "$scratch/cmake-build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
got=$("$scratch/cmake-build/consumer")
[ "$got" = "$expected" ] || { echo "CMake consumer printed '$got'"; exit 1; }

# Through pkg-config.
libdir=$(ls -d "$scratch"/prefix/lib*/pkgconfig | head -n 1)
pc_flags=$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs nuvel32)
# shellcheck disable=SC2086
"$cxx" $flags "$consumer/main.cpp" -o "$scratch/pc-consumer" $pc_flags
got=$("$scratch/pc-consumer")
[ "$got" = "$expected" ] || { echo "pkg-config consumer printed '$got'"; exit 1; }

# The Debian package, unpacked into a scratch root.
(cd "$build" && cpack -G DEB -B "$scratch/deb" >/dev/null)
deb=$(ls "$scratch"/deb/*.deb)
dpkg-deb -x "$deb" "$scratch/root"
test -f "$scratch/root/usr/share/man/man1/zeltro.1"
test -f "$scratch/root/usr/include/nuvel32/nuvel32.h"
zeltro="$scratch/root/usr/bin/zeltro"
test -x "$zeltro"
# The command needs a terminal: script(1) gives it one; the printer is a file.
ZELTRO_PRN="$scratch/printer" script -qec "$zeltro 3/C42" /dev/null >/dev/null </dev/null || true
printf '*\r\n*\r\n*\r\n' | cmp - "$scratch/printer"
echo "installed library and package work"
