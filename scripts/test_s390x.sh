#!/usr/bin/env bash
# The big-endian s390x Linux (the library's tests) cross build and its tests under qemu (scripts/test_qemu.sh).
exec "$(dirname "$0")/test_qemu.sh" s390x
