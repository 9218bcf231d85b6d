# 64-bit IBM Z Linux, a big-endian machine (g++-s390x-linux-gnu), programs under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZELTRO_CROSS_TRIPLE s390x-linux-gnu)
set(ZELTRO_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu-common.cmake)
