#!/usr/bin/env bash
# Static checks: the layout of every C++ file (.clang-format), then clang-tidy (the checks in
# .clang-tidy) and cppcheck over every project source, using the compile commands of a build
# folder (configured here when missing). Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps "${zeltro_test_packages[@]}" clang-format clang-tidy cppcheck

# Layout: the files as clang-format lays them out (clang-format -i FILE puts one right).
echo "layout"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

build=build/lint
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The Win32 layer is left out here: it needs the Windows headers, and the mingw-w64 build of the
# Windows stage compiles it with the same warnings.
sources=$(git ls-files '*.cpp' | grep -E '^(platform|nuvel32|zeltro32|examples)/' \
    | grep -v '^platform/src/win32/' || true)

echo "clang-tidy on $(echo "$sources" | wc -w) files"
# shellcheck disable=SC2086
printf '%s\n' $sources | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null

echo "cppcheck"
# shellcheck disable=SC2086
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --inline-suppr \
    --enable=warning,performance,portability \
    --suppress=missingIncludeSystem --suppress=unmatchedSuppression \
    -I platform/include -I nuvel32/include -I platform/src $sources
echo "static checks clean"
