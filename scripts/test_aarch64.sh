#!/usr/bin/env bash
# The 64-bit ARM Linux cross build and its tests under qemu (scripts/test_qemu.sh).
exec "$(dirname "$0")/test_qemu.sh" aarch64
