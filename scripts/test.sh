#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test (unit and end-to-end). Installs the Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps

cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug --parallel "$(nproc)"
