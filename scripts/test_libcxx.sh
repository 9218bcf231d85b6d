#!/usr/bin/env bash
# The library with clang and libc++ (clang 14, libc++ 14 as Debian 12 has them): builds the
# library and its test programs against libc++, GoogleTest included, runs them, and runs the
# header checks (every header alone, without exceptions, clang's dangling-view warnings).
# Only the library: the command and its tests are built with the standard library the
# system's compiler uses.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zeltro_install_deps clang-14 libc++-14-dev libc++abi-14-dev googletest

jobs=${ZELTRO_JOBS:-$(nproc)}
programs=(strings_tests numbers/numbers_tests keyboard_tests paths_tests screen_tests headers/headers_tests library_headless_tests)

cmake --preset libcxx >/dev/null
cmake --build --preset libcxx --parallel "$jobs" --target zeltro_headers_standalone \
  zeltro_strings_tests zeltro_numbers_tests zeltro_keyboard_tests zeltro_paths_tests zeltro_screen_tests \
  zeltro_headers_tests zeltro_library_headless_tests

# Each case in a process of its own, as CTest runs them (some platform state, such as
# whether there is a terminal, is settled once per process).
for program in "${programs[@]}"; do
  binary="build/libcxx/tests/$program"
  cases=$("$binary" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
  echo "== libc++: $program, $(echo "$cases" | wc -l) cases"
  for case in $cases; do
    "$binary" --gtest_filter="$case" --gtest_brief=1 >/dev/null ||
      { "$binary" --gtest_filter="$case"; echo "libc++: $program $case failed"; exit 1; }
  done
done
ctest --test-dir build/libcxx --output-on-failure -R '^headers_'
echo "libc++: the library and its tests pass"
