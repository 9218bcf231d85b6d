# 32-bit ARM Linux with hardware floating point, as Raspberry Pi OS 32-bit runs
# (g++-arm-linux-gnueabihf), programs under qemu-arm. No x87 unit and no unsigned __int128.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELTRO_CROSS_TRIPLE arm-linux-gnueabihf)
set(ZELTRO_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu-common.cmake)
