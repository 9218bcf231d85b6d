# Cross build for another Linux machine with Debian's cross compilers
# (g++-<triple>); the programs run under qemu-user with Debian's libraries for that
# machine (/usr/<triple>) as their root. The including toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, ZELTRO_CROSS_TRIPLE and ZELTRO_QEMU_NAME.
set(CMAKE_SYSTEM_NAME Linux)
set(ZELTRO_CROSS_SYSROOT /usr/${ZELTRO_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${ZELTRO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZELTRO_CROSS_TRIPLE}-g++)

find_program(ZELTRO_QEMU ${ZELTRO_QEMU_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTRO_QEMU} -L ${ZELTRO_CROSS_SYSROOT})

# Libraries and headers come from the target's folders only; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${ZELTRO_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
