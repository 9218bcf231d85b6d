# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs run
# under qemu-user (qemu-aarch64) with Debian's aarch64 libraries as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZELTRO_CROSS_TRIPLE aarch64-linux-gnu)
set(ZELTRO_CROSS_SYSROOT /usr/${ZELTRO_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${ZELTRO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZELTRO_CROSS_TRIPLE}-g++)

find_program(ZELTRO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTRO_QEMU_AARCH64} -L ${ZELTRO_CROSS_SYSROOT})

# Libraries and headers come from the target's folders only; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${ZELTRO_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
