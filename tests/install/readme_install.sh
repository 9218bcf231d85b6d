#!/usr/bin/env bash
# readme_install.sh SOURCE_DIR | RELEASE.tar.gz
# What a new user does first, in a fresh copy of the sources (the files git tracks, no build
# folder) or in the source release unpacked into a fresh folder: scripts/run.sh 3/C42, then
# the README's install line exactly as written, with PREFIX a scratch folder. The release is
# built with no git at hand (a git that fails stands first on PATH). (Nothing about CUPS is
# needed to build: libcups is loaded when a cups: queue is opened, so no build leaves that
# form out.)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ $1 == *.tar.gz ]]; then
    mkdir -p "$scratch/release"
    tar -C "$scratch/release" -xzf "$1"
    top=$(ls -A "$scratch/release")
    [ "$top" = "$(basename "$1" .tar.gz)" ] || { echo "$1 does not hold one folder $(basename "$1" .tar.gz): $top"; exit 1; }
    clone=$scratch/release/$top
    for unwanted in .git build; do
        ! test -e "$clone/$unwanted" || { echo "the release holds $unwanted"; exit 1; }
    done
    mkdir -p "$scratch/no-git"
    printf '#!/bin/sh\necho "git is not there for a release build" >&2\nexit 127\n' >"$scratch/no-git/git"
    chmod +x "$scratch/no-git/git"
    export PATH="$scratch/no-git:$PATH" GIT_CEILING_DIRECTORIES=$scratch
else
    source_dir=$(cd "$1" && pwd)
    clone=$scratch/clone
    mkdir -p "$clone"
    if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -C "$clone" -xf -
    else
        (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -C "$clone" -xf -
    fi
fi
cd "$clone"

# run.sh needs a terminal for the command: script(1) gives it one.
script -qec "scripts/run.sh 3/C42" "$scratch/run.log" >/dev/null </dev/null
grep -q 'fatto\.' "$scratch/run.log" || { echo "run.sh did not say fatto.:"; cat "$scratch/run.log"; exit 1; }
printf '*\r\n*\r\n*\r\n' | cmp - build/printer.out

install_line=$(sed -n 's/^    \(.*cmake --install build\/release --prefix PREFIX.*\)$/\1/p' README.md)
[ "$(printf '%s\n' "$install_line" | wc -l)" -eq 1 ] && [ -n "$install_line" ] ||
    { echo "README.md has no single install line: '$install_line'"; exit 1; }
prefix=$scratch/prefix
bash -ec "${install_line//PREFIX/\"$prefix\"}" >"$scratch/install.log" 2>&1 ||
    { echo "the README's install line failed: $install_line"; cat "$scratch/install.log"; exit 1; }
for file in bin/zeltro include/nuvel32/nuvel32.h share/man/man1/zeltro.1.gz; do
    [ -f "$prefix/$file" ] || { echo "the README's install line did not install $file"; exit 1; }
done
[ -n "$(find "$prefix" -name libnuvel32.a)" ] ||
    { echo "the README's install line did not install libnuvel32.a"; exit 1; }

echo "run.sh, then the README's install line, work from $([[ $1 == *.tar.gz ]] && echo "the release $(basename "$1")" || echo "a fresh copy")"
