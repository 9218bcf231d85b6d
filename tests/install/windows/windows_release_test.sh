#!/usr/bin/env bash
# windows_release_test.sh BUILD_DIR WINE_RUN
# Checks the Windows downloads that `--target package` made in BUILD_DIR (a win64 build), as
# a Windows user takes them, under Wine (WINE_RUN: a build's wine-run script, used with a
# fresh Wine prefix of its own):
#   the zip      unpacked; its zeltro.exe 3/C42 feeds the printer file and says "fatto.";
#                its text files have CR LF line ends
#   the setup    installed silently into %ProgramFiles%\ZELTRO: the installed zeltro.exe runs,
#                its version resource names the project version, Add/Remove Programs lists
#                it with publisher and version, PATH is left alone; the silent uninstaller
#                leaves nothing it installed. Again with /PATH and another folder: the
#                folder goes on PATH and comes off again, a file of the user's own stays.
#   the SDK      unpacked; a mingw-w64 program finds it with find_package, links and runs.
set -euo pipefail
build=$(cd "$1" && pwd)
wine_run=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=win64
scratch=$(mktemp -d)
prefix=$scratch/prefix
wine() { "$wine_run" --prefix "$prefix" "$@"; }
trap 'wine --stop-server; rm -rf "$scratch"' EXIT
fail() { echo "windows release: $*" >&2; exit 1; }

zip=$build/zeltro-$version-$arch.zip
setup=$build/zeltro-$version-$arch-setup.exe
sdk=$build/nuvel32-$version-$arch-sdk.zip
for artefact in "$zip" "$setup" "$sdk"; do
    [ -f "$artefact" ] || fail "$artefact was not made"
    printf '%8d bytes  %s\n' "$(stat -c %s "$artefact")" "$(basename "$artefact")"
done

wine --make-prefix
printer=$scratch/printer.out
ln -s "$printer" "$prefix/dosdevices/lpt1"
# feed PROGRAM.exe: runs it with 3/C42 on a terminal (script(1), whose pseudo-terminal Wine
# makes the program's console), the printer a fresh file; checks the bytes, the exit code and
# "fatto." on the screen.
feed() {
    : >"$printer"
    local status=0
    script -qec "$(printf '%q ' "$wine_run" --prefix "$prefix" "$1" 3/C42)" "$scratch/screen" \
        </dev/null >/dev/null || status=$?
    [ "$status" -eq 0 ] || fail "$1 3/C42 ended with $status: $(cat -v "$scratch/screen")"
    printf '*\r\n*\r\n*\r\n' | cmp -s - "$printer" || fail "$1 3/C42 sent: $(od -An -c "$printer")"
    grep -q 'fatto\.' "$scratch/screen" || fail "$1 3/C42 did not say fatto."
}

# ---- the zip ------------------------------------------------------------------------------

unzip -q "$zip" -d "$scratch/zip"
folder=$scratch/zip
for file in zeltro.exe README.txt LICENSE.txt zeltro.html printers.txt; do
    [ -f "$folder/$file" ] || fail "the zip has no $file"
done
for file in README.txt LICENSE.txt zeltro.html printers.txt; do
    [ -z "$(grep -v $'\r$' "$folder/$file" | head -n 1)" ] || fail "$file has lines without CR LF"
done
grep -q 'zeltro' "$folder/zeltro.html" || fail "zeltro.html is not the manual"
feed "$folder/zeltro.exe"

# ---- the setup program --------------------------------------------------------------------

environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZELTRO'
system_path() { wine reg query "$environment_key" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }
registered() { wine reg query "$uninstall_key" >/dev/null 2>&1; }
# uninstall FOLDER: the silent uninstaller hands over to a copy of itself and returns; wait
# (at most a minute) until that copy has removed the Add/Remove Programs entry.
uninstall() {
    wine "$1/Uninstall.exe" /S
    local tries=0
    while registered || [ -e "$1/Uninstall.exe" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || fail "the uninstaller did not finish"
        sleep 0.2
    done
}
path_before=$(system_path)
[ -n "$path_before" ] || fail "no system PATH in the new prefix"

wine "$setup" /S
installed="$prefix/drive_c/Program Files/ZELTRO"
for file in zeltro.exe README.txt LICENSE.txt zeltro.html printers.txt Uninstall.exe; do
    [ -f "$installed/$file" ] || fail "the setup did not install $file into %ProgramFiles%\\ZELTRO"
done
entry=$(wine reg query "$uninstall_key" | tr -d '\r')
[[ $entry == *"DisplayVersion"*"$version"* ]] || fail "Add/Remove Programs entry without version: $entry"
[[ $entry == *"Publisher"*"The ZELTRO developers"* ]] || fail "Add/Remove Programs entry without publisher: $entry"
[[ $entry == *"UninstallString"*"Uninstall.exe"* ]] || fail "Add/Remove Programs entry without uninstaller: $entry"
[ "$(system_path)" = "$path_before" ] || fail "a silent install without /PATH changed PATH: $(system_path)"
feed "$installed/zeltro.exe"

x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -o "$scratch/version_info.exe" \
    "$here/version_info.cpp" -lversion
wine "$scratch/version_info.exe" 'C:\Program Files\ZELTRO\zeltro.exe' | tr -d '\r' >"$scratch/version"
for line in "FixedFileVersion=$version.0" "FileVersion=$version" "ProductVersion=$version" \
    "ProductName=ZELTRO" "LegalCopyright=$(grep -m1 '^Copyright ' "$source_dir/LICENSE")"; do
    grep -qxF "$line" "$scratch/version" || fail "the version resource lacks $line: $(cat "$scratch/version")"
done

uninstall "$installed"
[ ! -e "$installed" ] || fail "the uninstaller left: $(cd "$installed" && find .)"

# With /PATH, into a folder of the user's choice. /D= takes the rest of the command line
# unquoted, as typed at a prompt: Wine joins the two arguments with a space.
wine "$setup" /S /PATH '/D=C:\ZELTRO' tools
chosen="$prefix/drive_c/ZELTRO tools"
[ -f "$chosen/zeltro.exe" ] || fail "/D= was not followed"
[ "$(system_path)" = "$path_before;C:\\ZELTRO tools" ] || fail "/PATH gave PATH $(system_path)"
echo "notes of the user's own" >"$chosen/notes.txt"
uninstall "$chosen"
[ "$(cd "$chosen" && find . -mindepth 1)" = ./notes.txt ] || fail "the uninstaller left or took: $(cd "$chosen" && find .)"
[ "$(system_path)" = "$path_before" ] || fail "the uninstaller left PATH $(system_path)"

# ---- the SDK ------------------------------------------------------------------------------

unzip -q "$sdk" -d "$scratch/sdk"
sdk_root=$scratch/sdk
for file in include/nuvel32/nuvel32.h lib/libnuvel32.a lib/cmake/nuvel32/nuvel32Config.cmake lib/pkgconfig/nuvel32.pc; do
    [ -f "$sdk_root/$file" ] || fail "the SDK has no $file"
done
cmake -S "$source_dir/tests/install/consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_SYSTEM_NAME=Windows \
      -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix -DCMAKE_EXE_LINKER_FLAGS=-static \
      -DCMAKE_PREFIX_PATH="$sdk_root" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
got=$(wine "$scratch/consumer/consumer.exe" | tr -d '\r')
[ "$got" = '[12][/C65][/I] root' ] || fail "the SDK consumer printed '$got'"
echo "Windows zip, setup and SDK work"
