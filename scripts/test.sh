#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# check: the static checks (clang-tidy, cppcheck), a short fixed run of every fuzz target,
# then every unit and end-to-end test through CTest; last, the aarch64 cross build with its
# tests under qemu (scripts/test_aarch64.sh) and the Windows stage (scripts/test_windows.sh:
# the Windows cross build and its tests under Wine). Installs the Debian packages it needs
# when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps clang libclang-rt-14-dev clang-tidy cppcheck

cmake --preset debug >/dev/null
cmake --build --preset debug

scripts/lint.sh
scripts/fuzz.sh

ctest --preset debug --parallel "$(nproc)"

scripts/test_aarch64.sh
scripts/test_windows.sh
