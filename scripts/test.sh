#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# check: the static checks (clang-tidy, cppcheck), a short fixed run of every fuzz target,
# every unit, end-to-end and install test through CTest; then the release builds with
# warnings as errors, their Debian packages checked by lintian, their RPM packages by rpmlint
# and the source release built without git (scripts/package.sh); the library and its tests
# built with clang and libc++ (scripts/test_libcxx.sh); then the clang build with its tests
# (scripts/test_clang.sh); last, the cross builds with their tests under qemu
# (scripts/test_qemu.sh: aarch64, armhf, and the library's tests on big-endian s390x) and the
# Windows stage (scripts/test_windows.sh: the Windows cross build and its tests under Wine).
# Installs the Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" clang libclang-rt-14-dev clang-tidy cppcheck lintian

cmake --preset debug >/dev/null
cmake --build --preset debug

scripts/lint.sh
scripts/fuzz.sh

ctest --preset debug --parallel "$(nproc)"

scripts/package.sh
scripts/test_libcxx.sh
scripts/test_clang.sh
scripts/test_aarch64.sh
scripts/test_armhf.sh
scripts/test_s390x.sh
scripts/test_windows.sh
