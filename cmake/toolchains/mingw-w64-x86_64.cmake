# Cross build for 64-bit Windows with Debian's mingw-w64. The "-posix" thread-model
# compilers give the standard library its threads and std::mutex (GoogleTest needs them);
# everything is linked statically, so the programs need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELTRO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
