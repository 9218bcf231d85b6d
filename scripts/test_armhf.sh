#!/usr/bin/env bash
# The 32-bit ARM Linux (hard float) cross build and its tests under qemu (scripts/test_qemu.sh).
exec "$(dirname "$0")/test_qemu.sh" armhf
