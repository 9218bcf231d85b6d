#!/usr/bin/env bash
# Instructions per call of the number routines on the software extended type beside their
# peers (the x87 unit, GCC's powq, libgcc's binary128 operations), counted by callgrind in
# one run of numbers_bench --instructions: each routine and operand class is one loop of
# 1024 calls, dumped on its own; the loop's own cost (the same loop calling a routine that
# does nothing) is taken off.
#   bench/numbers_instructions.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" valgrind

build=${1:-build/bench}
# (-U: look for the peers and valgrind's header again, in case they came since the last run)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRO_BUILD_BENCH=ON -UZELTRO_HAVE_NUMBERS_PEERS >/dev/null
cmake --build "$build" --target zeltro_numbers_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$build/bench/numbers_bench" --instructions \
    2>"$out/valgrind.log" >/dev/null || { cat "$out/valgrind.log" >&2; exit 1; }

# Each dump names its loop in the line "desc: Trigger: Client Request: LABEL" and gives
# its count in "totals:" (or "summary:"); LABEL is routine;operands;side;peer;harness.
for ((i = 1; ; ++i)); do
    dump=$out/cg.out.$i
    [ -e "$dump" ] || break
    awk '/^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); label = $0 }
         /^(totals|summary): / { total = $2 }
         END { print label "\t" total }' "$dump"
done | awk -F'\t' -v calls=1024 '
    { total[$1] = $2; split($1, f, ";"); if (f[3] != "-") { order[++rows] = $1 } }
    function per_call(label,    f) { split(label, f, ";"); return (total[label] - total[f[5] ";-;-;-;-"]) / calls }
    END {
        printf "%-12s %-13s %10s  %-14s %10s  %s\n", "routine", "operands", "software", "peer", "peer", "software/peer"
        for (i = 1; i <= rows; ++i) {
            split(order[i], f, ";")
            if (f[3] == "software") { soft = per_call(order[i]); continue }
            peer = per_call(order[i])
            printf "%-12s %-13s %10.0f  %-14s %10.0f  %.2f\n", f[1], f[2], soft, f[4], peer, soft / peer
        }
    }'
