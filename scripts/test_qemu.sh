#!/usr/bin/env bash
# Cross-builds for another Linux machine with Debian's cross compiler and runs the tests
# under qemu-user: the preset of the same name builds and tests.
#   aarch64  64-bit ARM: no x87 unit, so the software extended type
#   armhf    32-bit ARM (Raspberry Pi OS 32-bit): no x87 unit and no unsigned __int128, so
#            the software extended type on the library's 128-bit integer class; 32-bit
#            off_t and time_t unless large-file and 64-bit time support are on
#   s390x    big-endian: the library's tests only
# The folders that need a terminal, libvterm or the host's install tools are left out of
# these builds. Installs the Debian packages it needs when run as root.
#   scripts/test_qemu.sh aarch64|armhf|s390x
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

target=${1:?"usage: $0 aarch64|armhf|s390x"}
case $target in
    aarch64) triple=aarch64-linux-gnu ;;
    armhf) triple=arm-linux-gnueabihf ;;
    s390x) triple=s390x-linux-gnu ;;
    *) echo "$0: no cross build named $target" >&2; exit 2 ;;
esac
zeltro_install_deps "g++-$triple" qemu-user googletest

start=$SECONDS
cmake --preset "$target" >/dev/null
cmake --build --preset "$target"
ctest --preset "$target" --parallel "$(nproc)"
echo "$target build and tests under qemu: $((SECONDS - start)) s"
