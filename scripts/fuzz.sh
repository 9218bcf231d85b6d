#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each over its starting corpus (fuzz/corpus/<target>).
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
    # libFuzzer writes new inputs into the first folder it is given, so the starting inputs (absolute
    # paths: a target may change its current directory) always come second.
    seeds=$PWD/fuzz/corpus/$name
    if [ -n "$seconds" ]; then
        work=$PWD/build/fuzz-corpus/$name
    else
        work=$(mktemp -d)
    fi
    mkdir -p "$work"
    if [ -n "$seconds" ]; then
        "$target" -max_total_time="$seconds" -max_len=600 -timeout=10 "$work" "$seeds"
    else
        printf '%-14s ' "$name"
        "$target" -runs="$runs" -max_len=600 -timeout=10 "$work" "$seeds" 2>&1 | tail -n 1
        rm -rf "$work"
    fi
done
echo "fuzzing: every target ran clean"
