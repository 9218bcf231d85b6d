#!/usr/bin/env bash
# subproject.sh SOURCE_DIR CXX SHARED [FLAGS]
# Builds a host project that pulls this tree in with add_subdirectory (subproject/), with
# BUILD_SHARED_LIBS=SHARED and a target of its own called "platform", and runs its program.
set -euo pipefail
source_dir=$1 cxx=$2 shared=$3 flags=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$here/subproject" -B "$scratch/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DZELTRO_SOURCE_DIR="$source_dir" -DBUILD_SHARED_LIBS="$shared" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
      -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
# A subproject adds no packaging of its own to the host's build folder.
[ ! -e "$scratch/build/CPackConfig.cmake" ] || { echo "the subproject configured CPack"; exit 1; }
cmake --build "$scratch/build" >/dev/null
got=$("$scratch/build/host")
expected='12 root host platform'
[ "$got" = "$expected" ] || { echo "host program printed '$got'"; exit 1; }
echo "add_subdirectory consumer works (BUILD_SHARED_LIBS=$shared)"
