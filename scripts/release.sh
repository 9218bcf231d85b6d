#!/usr/bin/env bash
# scripts/release.sh [FOLDER]
# Makes the source release in FOLDER (build/dist by default): zeltro-VERSION.tar.gz, the
# files git tracks at HEAD in one folder zeltro-VERSION (no build output, no .git; what
# .gitattributes marks export-ignore is left out), and SHA256SUMS beside it, which
# `sha256sum -c SHA256SUMS` checks. VERSION is the project's, from CMakeLists.txt. Run it in
# a git checkout; the release itself builds without git. The archive is the same for the
# same commit (git archive: the commit's time on every file, gzip without a time stamp).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/dist}

git rev-parse --verify -q HEAD >/dev/null ||
    { echo "release.sh makes the release from a git checkout with a commit" >&2; exit 1; }
version=$(sed -n 's/^project(zeltro VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "CMakeLists.txt names no project version" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the release holds HEAD; the uncommitted changes are not in it" >&2
fi

name=zeltro-$version
mkdir -p "$out"
git archive --format=tar.gz --prefix="$name/" -o "$out/$name.tar.gz" HEAD
(cd "$out" && sha256sum "$name.tar.gz" >SHA256SUMS)
echo "$out/$name.tar.gz"
echo "$out/SHA256SUMS"
