# Included by zeltro32/CMakeLists.txt: on Windows, zeltro.exe carries a version resource
# (product name, file and product version from the project version, a description, the
# licence's copyright line), compiled by windres through CMake's RC language.
if(NOT WIN32)
  return()
endif()
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zeltro_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT zeltro_copyright)
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(zeltro_vendor "The ZELTRO developers")
set(zeltro_description "ZELTRO: advances the paper of a line printer by a number of lines")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/zeltro.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zeltro.rc @ONLY)
target_sources(zeltro PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zeltro.rc)
