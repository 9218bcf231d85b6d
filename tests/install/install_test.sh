#!/usr/bin/env bash
# install_test.sh BUILD_DIR CXX [FLAGS]
# Installs the build into a scratch prefix, checks that only the library's own headers went
# in, and runs the package consumers against it (consumers.sh).
set -euo pipefail
build=$1 cxx=$2 flags=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
folders=$(cd "$scratch/prefix/include" && ls)
[ "$folders" = "nuvel32" ] || { echo "installed header folders: $folders"; exit 1; }
[ "$(find "$scratch/prefix" -name zeltro -type f | wc -l)" -eq 1 ] || { echo "zeltro is not installed once"; exit 1; }
if grep -rq '_api' "$scratch"/prefix/lib*/cmake/nuvel32 "$scratch"/prefix/lib/*/cmake/nuvel32 2>/dev/null; then
    echo "the CMake package exports an internal target"; exit 1
fi
"$here/consumers.sh" "$scratch/prefix" "$cxx" "$flags"
"$here/strings_only.sh" "$scratch/prefix" "$cxx" "$flags"
