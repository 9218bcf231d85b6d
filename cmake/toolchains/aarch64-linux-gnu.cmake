# 64-bit ARM Linux (g++-aarch64-linux-gnu), programs under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZELTRO_CROSS_TRIPLE aarch64-linux-gnu)
set(ZELTRO_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu-common.cmake)
