# Windows programs of a cross build run under Wine: tests (through CMake's cross-compiling
# emulator) and anything else started through ${CMAKE_BINARY_DIR}/wine-run. The build has a
# Wine prefix of its own, made once before the first program runs, and one wineserver is
# kept alive between programs, so each program starts in milliseconds instead of waiting
# for Wine's services to come up again.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX))
  return()
endif()

# Debian keeps the 64-bit loader and the server in Wine's library folder, not on PATH.
find_program(ZELTRO_WINE64 NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/wine-stable
             NO_CMAKE_FIND_ROOT_PATH)
find_program(ZELTRO_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/wine-stable
             NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZELTRO_WINE64 OR NOT ZELTRO_WINESERVER)
  message(STATUS "Wine not found: the Windows programs of this build are built, not run")
  return()
endif()

# 32-bit Windows programs need Wine's 32-bit loader (Debian package wine32, from the i386
# architecture); the 64-bit one cannot start them. Without it wine-run says so instead of
# letting Wine fail with an internal error.
set(ZELTRO_WINE_LOADER ${ZELTRO_WINE64})
set(ZELTRO_WINE_MISSING "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(ZELTRO_WINE32 NAMES wine PATHS /usr/lib/wine /usr/lib/i386-linux-gnu/wine /usr/lib/wine-stable
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(ZELTRO_WINE32)
    set(ZELTRO_WINE_LOADER ${ZELTRO_WINE32})
  else()
    set(ZELTRO_WINE_MISSING "wine32")
    message(STATUS "32-bit Wine (wine32) not found: this build's programs cannot run here")
  endif()
endif()

set(ZELTRO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The Wine prefix the build's programs run in")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
