#!/usr/bin/env bash
# The release build as CI checks it, and its Debian packages: preset ci-shared (the shared
# library and the static one from the same objects, warnings as errors) makes the one set
# zeltro, libnuvel32-N and libnuvel32-dev with plain `cpack -G DEB`. The set must pass
# lintian without errors or warnings, its packages must not share a file, and it is unpacked
# into a scratch root: the command runs from there and the package consumers
# (tests/install/consumers.sh) build against it. Then a fresh copy of the sources runs
# scripts/run.sh and the README's install line (tests/install/readme_install.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps pkg-config lintian

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The Maintainer field: DEBFULLNAME and DEBEMAIL when set, else an address that says these
# packages were made by this test (the .invalid domain reaches no one).
maintainer=()
if [ -z "${DEBEMAIL:-}" ]; then
    maintainer=(-DZELTRO_MAINTAINER="ZELTRO package test <package-test@zeltro.invalid>")
else
    maintainer=(-DZELTRO_MAINTAINER=)
fi

preset=ci-shared
build=build/$preset
echo "== $preset"
cmake --preset "$preset" "${maintainer[@]}" >/dev/null
cmake --build --preset "$preset"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb

# One set: each package once, the library package named after the SONAME inside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
deb_of() { ls "$build/$1_${version}_"*.deb; }
for package in zeltro libnuvel32-dev; do
    [ "$(deb_of "$package" | wc -l)" -eq 1 ] || { echo "no single $package package"; exit 1; }
done
library_debs=$(ls "$build"/libnuvel32-[0-9]*_"$version"_*.deb)
[ "$(echo "$library_debs" | wc -l)" -eq 1 ] || { echo "no single shared library package: $library_debs"; exit 1; }
[ "$(ls "$build"/*.deb | wc -l)" -eq 3 ] || { echo "more packages than zeltro, libnuvel32-N, libnuvel32-dev"; exit 1; }
dpkg-deb -x "$library_debs" "$scratch/library"
soname=$(objdump -p "$scratch"/library/usr/lib/*/libnuvel32.so.*.*.* | sed -n 's/^ *SONAME *//p')
[ "$(dpkg-deb -f "$library_debs" Package)" = "libnuvel32-${soname#libnuvel32.so.}" ] ||
    { echo "the shared library package is not named after $soname"; exit 1; }

# lintian: any error or warning fails (informational tags are printed, not counted).
report=$(lintian --fail-on error,warning "$build"/*.deb) || { echo "$report"; exit 1; }
[ -z "$report" ] || echo "$report"

# What each package says about itself and about libcups (loaded when a cups: queue opens).
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
description=$(field zeltro Description)
for form in socket:// cups:; do
    [[ $description == *"$form"* ]] || { echo "zeltro's description does not name $form"; exit 1; }
done
[[ $(field zeltro Recommends) == *libcups2* ]] || { echo "zeltro does not recommend libcups2"; exit 1; }
[[ $(field libnuvel32-dev Depends) != *libcups2-dev* ]] || { echo "libnuvel32-dev depends on libcups2-dev"; exit 1; }
[[ $(field libnuvel32-dev Maintainer) != *example.org* ]] || { echo "a placeholder maintainer was shipped"; exit 1; }

# Installed together, no two packages may hold the same file (dpkg would refuse the second).
shared_files=$(for deb in "$build"/*.deb; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}'; done | sort | uniq -d)
[ -z "$shared_files" ] || { echo "files in more than one package: $shared_files"; exit 1; }
root=$scratch/root
for deb in "$build"/*.deb; do dpkg-deb -x "$deb" "$root"; done
for file in usr/share/man/man1/zeltro.1.gz usr/include/nuvel32/nuvel32.h; do
    test -f "$root/$file" || { echo "$file is not in the packages"; exit 1; }
done
for lib in libnuvel32.a libnuvel32.so "$soname"; do
    test -e "$root"/usr/lib/*/"$lib" || { echo "$lib is not in the packages"; exit 1; }
done
[ "$(ls "$root/usr/include")" = nuvel32 ]
# The command needs a terminal: script(1) gives it one; the printer is a file.
ZELTRO_PRN="$root/printer" script -qec "$root/usr/bin/zeltro 3/C42" /dev/null >/dev/null </dev/null || true
printf '*\r\n*\r\n*\r\n' | cmp - "$root/printer"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
tests/install/consumers.sh "$root/usr" "$cxx"
# The static library from the same package, through its own CMake target: no libnuvel32.so
# needed at run time.
cmake -S tests/install/consumer -B "$scratch/static-consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$root/usr" -DNUVEL32_TARGET=nuvel32::nuvel32_static >/dev/null
cmake --build "$scratch/static-consumer" >/dev/null
! objdump -p "$scratch/static-consumer/consumer" | grep -q 'NEEDED.*libnuvel32' ||
    { echo "the consumer of nuvel32::nuvel32_static needs the shared library"; exit 1; }
[ "$("$scratch/static-consumer/consumer")" = '[12][/C65][/I] root' ]

# Without a maintainer cpack stops and says how to give one; no package is made.
env -u DEBEMAIL -u DEBFULLNAME cmake -S . -B "$scratch/no-maintainer" -G Ninja -DBUILD_SHARED_LIBS=ON \
    -DZELTRO_BUILD_TESTS=OFF -DZELTRO_BUILD_EXAMPLES=OFF >/dev/null
if (cd "$scratch/no-maintainer" && cpack -G DEB >"$scratch/no-maintainer.log" 2>&1); then
    echo "cpack made packages without a maintainer"; exit 1
fi
grep -q 'DEBEMAIL' "$scratch/no-maintainer.log" || { cat "$scratch/no-maintainer.log"; exit 1; }
if ls "$scratch"/no-maintainer/*.deb >/dev/null 2>&1; then echo "cpack left a package without a maintainer"; exit 1; fi

echo "== fresh copy: scripts/run.sh, then the README's install line"
tests/install/readme_install.sh .
echo "release builds and packages clean"
