#!/usr/bin/env bash
# Builds everything with clang 14 and GCC's standard library (libstdc++), under
# AddressSanitizer and UndefinedBehaviorSanitizer (the clang preset), and runs every test
# through CTest: what a clang user of the library and the command meets. Installs the
# Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" clang-14 libclang-rt-14-dev

start=$SECONDS
cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset clang --parallel "$(nproc)"
echo "clang build and tests: $((SECONDS - start)) s"
