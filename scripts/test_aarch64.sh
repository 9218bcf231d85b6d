#!/usr/bin/env bash
# Cross-builds the library, the command and their unit tests for 64-bit ARM Linux (the
# aarch64 preset: g++-aarch64-linux-gnu, no x87 unit, so the software extended type) and
# runs the tests under qemu-aarch64. The folders that need a terminal, libvterm or the
# host's install tools are left out of that build. Installs the Debian packages it needs
# when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps g++-aarch64-linux-gnu qemu-user googletest

start=$SECONDS
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64
ctest --preset aarch64 --parallel "$(nproc)"
echo "aarch64 build and tests under qemu: $((SECONDS - start)) s"
