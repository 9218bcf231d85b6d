#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each over its seed corpus.
#   scripts/fuzz.sh            a short fixed run of every target (part of the test command)
#   scripts/fuzz.sh 600        every target for 600 seconds, new inputs kept in build/fuzz-corpus
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps clang libclang-rt-14-dev

seconds=${1:-}
runs=${FUZZ_RUNS:-20000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in build/fuzz/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    seeds=fuzz/corpus/$name
    if [ -n "$seconds" ]; then
        work=build/fuzz-corpus/$name
        mkdir -p "$work"
        "$target" -max_total_time="$seconds" -max_len=600 -timeout=10 "$work" "$seeds"
    else
        "$target" -runs="$runs" -max_len=600 -timeout=10 -seed=1 "$seeds" 2>&1 | tail -n 1
    fi
done
echo "fuzzing: every target ran clean"
