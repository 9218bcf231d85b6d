#!/usr/bin/env bash
# Whole-process benchmarks of the zeltro command (optimised build, in a pseudo-terminal):
# a counted feed of 32767 lines into /dev/null beside shell pipelines writing the same
# bytes and a C loop making one write() per line (the feed ratio), with system calls per
# line from strace -c -f; processor time while the
# interactive mode waits 5 s for a key; time from start to the end of the usage screen.
# With "feed", only the feed ratio, the runs of zeltro and the C loop taking turns; with
# "net", the counted feed to a network printer (a loopback reader) beside a C program making
# one write() per line on a plain TCP connection, and its system calls per line.
#   bench/zeltro_bench.sh [build-dir] [runs] [feed|net]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" strace

build=${1:-build/bench}
runs=${2:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target zeltro zeltro_pty_bench >/dev/null
"$build/bench/zeltro_pty/zeltro_pty_bench" "$build/zeltro32/zeltro" "$runs" ${3:+"$3"}
