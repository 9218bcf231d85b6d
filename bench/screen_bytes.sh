#!/usr/bin/env bash
# Bytes the screen refresh sends to a terminal for one changed cell, a full 80x25 redraw in
# one attribute and full redraws in alternating attributes, beside ncurses (doupdate)
# drawing the same screens into the same kind of pseudo-terminal (xterm-256color).
# Installs libncurses-dev when it is missing (as root), builds the bench preset and runs.
# SCREEN_BYTES_DUMP=1 also shows the counted bytes on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" libncurses-dev

cmake --preset bench >/dev/null
cmake --build --preset bench --target zeltro_screen_bytes zeltro_screen_bytes_nuvel32 zeltro_screen_bytes_ncurses >/dev/null
dir=build/bench/bench/screen_bytes
"$dir/screen_bytes" "$dir/screen_bytes_nuvel32" "$dir/screen_bytes_ncurses"
