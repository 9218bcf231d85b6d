#!/usr/bin/env bash
# The release build as CI checks it, and its packages: preset ci-shared (the shared library
# and the static one from the same objects, warnings as errors) makes the one Debian set
# zeltro, libnuvel32-N and libnuvel32-dev with plain `cpack -G DEB`, and from the same build
# the RPM set zeltro, libnuvel32, libnuvel32-devel and libnuvel32-static with `cpack -G RPM`.
# The Debian set must pass lintian without errors or warnings, the RPM set rpmlint without
# errors (tests/install/rpmlint.toml); each set's packages must not share a file, and each
# is installed into a scratch root of its own: the command runs from there and the package
# consumers (tests/install/consumers.sh) build against it. Then the source release
# (scripts/release.sh) is made and checked, and a fresh copy of the sources and the unpacked
# release each run scripts/run.sh and the README's install line
# (tests/install/readme_install.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps pkg-config lintian rpm rpmlint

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
# static_consumer CMAKE_PREFIX_PATH BUILD: the static library through its own CMake target,
# with no libnuvel32.so needed at run time.
static_consumer() {
    cmake -S tests/install/consumer -B "$2" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
          -DCMAKE_PREFIX_PATH="$1" -DNUVEL32_TARGET=nuvel32::nuvel32_static >/dev/null
    cmake --build "$2" >/dev/null
    ! objdump -p "$2/consumer" | grep -q 'NEEDED.*libnuvel32' ||
        { echo "the consumer of nuvel32::nuvel32_static needs the shared library"; exit 1; }
    [ "$("$2/consumer")" = '[12][/C65][/I] root' ]
}
# run_command ROOT: the command needs a terminal: script(1) gives it one; the printer is a file.
run_command() {
    ZELTRO_PRN="$1/printer" script -qec "$1/usr/bin/zeltro 3/C42" /dev/null >/dev/null </dev/null || true
    printf '*\r\n*\r\n*\r\n' | cmp - "$1/printer"
}
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")

root=$scratch/root
for deb in "$build"/*.deb; do dpkg-deb -x "$deb" "$root"; done
for file in usr/share/man/man1/zeltro.1.gz usr/include/nuvel32/nuvel32.h; do
    test -f "$root/$file" || { echo "$file is not in the packages"; exit 1; }
done
for lib in libnuvel32.a libnuvel32.so "$soname"; do
    test -e "$root"/usr/lib/*/"$lib" || { echo "$lib is not in the packages"; exit 1; }
done
[ "$(ls "$root/usr/include")" = nuvel32 ]
run_command "$root"
tests/install/consumers.sh "$root/usr" "$cxx"
static_consumer "$root/usr" "$scratch/static-consumer"

# Without a maintainer cpack stops and says how to give one; no package is made.
env -u DEBEMAIL -u DEBFULLNAME cmake -S . -B "$scratch/no-maintainer" -G Ninja -DBUILD_SHARED_LIBS=ON \
    -DZELTRO_BUILD_TESTS=OFF -DZELTRO_BUILD_EXAMPLES=OFF >/dev/null
for generator in DEB RPM; do
    if (cd "$scratch/no-maintainer" && cpack -G $generator >"$scratch/no-maintainer.log" 2>&1); then
        echo "cpack -G $generator made packages without a maintainer"; exit 1
    fi
    grep -q 'DEBEMAIL' "$scratch/no-maintainer.log" || { cat "$scratch/no-maintainer.log"; exit 1; }
done
if [ -n "$(find "$scratch/no-maintainer" -maxdepth 1 \( -name '*.deb' -o -name '*.rpm' \))" ]; then
    echo "cpack left a package without a maintainer"; exit 1
fi

echo "== $preset: RPM packages"
rm -f "$build"/*.rpm
(cd "$build" && cpack -G RPM >"$scratch/cpack-rpm.log" 2>&1) || { cat "$scratch/cpack-rpm.log"; exit 1; }
ls "$build"/*.rpm
rpm_of() { ls "$build/$1-$version-"*.rpm; }
for package in zeltro libnuvel32 libnuvel32-devel libnuvel32-static; do
    [ "$(rpm_of "$package" | wc -l)" -eq 1 ] || { echo "no single $package package"; exit 1; }
done
[ "$(ls "$build"/*.rpm | wc -l)" -eq 4 ] ||
    { echo "more packages than zeltro, libnuvel32, libnuvel32-devel, libnuvel32-static"; exit 1; }

# rpmlint: any error fails; its warnings are printed.
rpmlint -c tests/install/rpmlint.toml "$build"/*.rpm >"$scratch/rpmlint.log" 2>&1 ||
    { cat "$scratch/rpmlint.log"; exit 1; }
grep -E '^[^ ]+: [EW]: |checked;' "$scratch/rpmlint.log"

query() { rpm -qp --qf "$2" "$(rpm_of "$1")"; }
description=$(query zeltro '%{DESCRIPTION}')
for form in socket:// cups:; do
    [[ $description == *"$form"* ]] || { echo "zeltro's description does not name $form"; exit 1; }
done
[[ $(rpm -qp --recommends "$(rpm_of zeltro)") == libcups.so.2* ]] || { echo "zeltro does not recommend libcups"; exit 1; }
for package in zeltro libnuvel32 libnuvel32-devel libnuvel32-static; do
    [ -n "$(query "$package" '%{SUMMARY}')" ] || { echo "$package has no summary"; exit 1; }
    [ -n "$(rpm -qp --licensefiles "$(rpm_of "$package")")" ] || { echo "$package has no licence file"; exit 1; }
    # The newest changelog entry is the package's own version.
    [[ $(query "$package" '[%{CHANGELOGNAME}\n]' | head -n 1) == *" - $version-"* ]] ||
        { echo "$package's changelog does not start at $version"; exit 1; }
done
! rpm -qp --requires "$(rpm_of libnuvel32-devel)" | grep -qi cups || { echo "libnuvel32-devel requires CUPS"; exit 1; }
# The RPM library folder, and the shared library package holding libnuvel32.so.N alone.
libdir=/usr/lib$([ "$(getconf LONG_BIT)" = 64 ] && echo 64)
library_files=$(rpm -qpl "$(rpm_of libnuvel32)" | grep -v '^/usr/share/licenses/')
if [ "$(echo "$library_files" | wc -l)" -ne 2 ] || ! echo "$library_files" | grep -qx "$libdir/$soname"; then
    echo "libnuvel32 does not hold $libdir/$soname and its file alone: $library_files"; exit 1
fi
rpm -qpl "$(rpm_of libnuvel32-devel)" | grep -qx "$libdir/libnuvel32.so" || { echo "libnuvel32-devel has no $libdir/libnuvel32.so"; exit 1; }
rpm -qpl "$(rpm_of libnuvel32-static)" | grep -qx "$libdir/libnuvel32.a" || { echo "libnuvel32-static has no $libdir/libnuvel32.a"; exit 1; }

# No two packages hold the same file (folders may be shared), as in the Debian set.
shared_files=$(for package_file in "$build"/*.rpm; do
    rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$package_file" | awk '$1 !~ /^d/ {print $2}'; done | sort | uniq -d)
[ -z "$shared_files" ] || { echo "files in more than one RPM package: $shared_files"; exit 1; }

# Installed into a root with its own database. The system's own libraries are not in that
# database (--nodeps), so what the set needs of itself is checked against what it provides
# there.
rpm_root=$scratch/rpm-root
in_root() { rpm --root "$rpm_root" --dbpath /var/lib/rpm "$@"; }
in_root --initdb
# (Debian's rpm says on every install that alien is the way to install RPM packages on Debian.)
in_root -i --nodeps --noscripts "$build"/*.rpm 2>"$scratch/rpm-install.log" ||
    { cat "$scratch/rpm-install.log"; exit 1; }
requirements=$(in_root -qa --requires | grep -i nuvel32 | sed 's/ .*//' | sort -u)
[ -n "$requirements" ] || { echo "the RPM packages need nothing of one another"; exit 1; }
for requirement in $requirements; do
    in_root -q --whatprovides "$requirement" >/dev/null ||
        { echo "nothing in the set provides $requirement"; exit 1; }
done
test -f "$rpm_root/usr/share/man/man1/zeltro.1.gz" || { echo "the RPM set has no man page"; exit 1; }
run_command "$rpm_root"
tests/install/consumers.sh "$rpm_root/usr" "$cxx"
# (Debian's CMake does not look in lib64, as an RPM system's does: that folder is named.)
rpm_cmake_prefix="$rpm_root/usr;$rpm_root$libdir/cmake"
static_consumer "$rpm_cmake_prefix" "$scratch/rpm-static-consumer"
# Without libnuvel32-static the CMake package still gives nuvel32::nuvel32.
in_root -e --nodeps --noscripts libnuvel32-static 2>"$scratch/rpm-erase.log" ||
    { cat "$scratch/rpm-erase.log"; exit 1; }
! test -e "$rpm_root$libdir/libnuvel32.a" || { echo "removing libnuvel32-static left libnuvel32.a"; exit 1; }
cmake -S tests/install/consumer -B "$scratch/rpm-devel-consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$rpm_cmake_prefix" >/dev/null
cmake --build "$scratch/rpm-devel-consumer" >/dev/null
[ "$(LD_LIBRARY_PATH="$rpm_root$libdir" "$scratch/rpm-devel-consumer/consumer")" = '[12][/C65][/I] root' ]

echo "== source release: scripts/release.sh, then scripts/run.sh and the README's install line in it"
scripts/release.sh "$scratch/release" >/dev/null
tarball=zeltro-$version.tar.gz
(cd "$scratch/release" && sha256sum --quiet -c SHA256SUMS) || { echo "SHA256SUMS does not check $tarball"; exit 1; }
[ "$(awk '{print $2}' "$scratch/release/SHA256SUMS")" = "$tarball" ]
# The files git tracks at HEAD, less those marked export-ignore, and nothing else.
diff <(git ls-tree -r -z --name-only HEAD | xargs -0 git check-attr export-ignore -- |
           sed -n 's/: export-ignore: unspecified$//p' | sort) \
     <(tar -tzf "$scratch/release/$tarball" | sed -n "s|^zeltro-$version/\(.*[^/]\)$|\1|p" | sort) ||
    { echo "$tarball does not hold the tracked files"; exit 1; }
tests/install/readme_install.sh "$scratch/release/$tarball"

echo "== fresh copy: scripts/run.sh, then the README's install line"
tests/install/readme_install.sh .
echo "release builds and packages clean"
