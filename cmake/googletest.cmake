# GoogleTest for the tests. A native build uses the installed package; a cross build (for
# Windows) cannot, since find_package(GTest) finds only the build machine's libraries, so it
# builds GoogleTest from the sources Debian ships (package googletest) with the cross compiler.
# So does a build against another C++ standard library than the one the package was built
# with (libc++: ZELTRO_GOOGLETEST_FROM_SOURCE).
option(ZELTRO_GOOGLETEST_FROM_SOURCE "Build GoogleTest from its sources, as a cross build does" OFF)
if(NOT CMAKE_CROSSCOMPILING AND NOT ZELTRO_GOOGLETEST_FROM_SOURCE)
  find_package(GTest REQUIRED)
  return()
endif()

set(ZELTRO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built in cross builds")
if(NOT EXISTS ${ZELTRO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZELTRO_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZELTRO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library}) # newer GoogleTest releases name them so themselves
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
