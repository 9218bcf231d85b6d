# Debian packages: `cpack -G DEB` in a build folder makes one package per install component,
# split the way Debian splits a library and its command:
#   zeltro            the command and its man page
#   libnuvel32-<N>    the shared library (only when BUILD_SHARED_LIBS builds one; N is the
#                     library's major version, its SONAME)
#   libnuvel32-dev    headers, static library or shared library link, CMake package, .pc
# Each package carries /usr/share/doc/<package>/copyright (from LICENSE) and changelog.gz
# (from CHANGELOG.md), both made at build time. Dependencies come from dpkg-shlibdeps.
set(ZELTRO_MAINTAINER "ZELTRO developers <zeltro@example.org>" CACHE STRING
    "Maintainer field of the Debian packages: Name <address>")

get_target_property(nuvel32_type nuvel32 TYPE)
set(nuvel32_runtime_package libnuvel32-${PROJECT_VERSION_MAJOR})

set(package_components development)
set(package_names libnuvel32-dev)
if(TARGET zeltro)
  list(APPEND package_components command)
  list(APPEND package_names zeltro)
endif()
if(nuvel32_type STREQUAL "SHARED_LIBRARY")
  list(APPEND package_components library)
  list(APPEND package_names ${nuvel32_runtime_package})
endif()

# copyright and changelog.gz, once for all packages.
set(debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
add_custom_command(OUTPUT ${debian_docs}/copyright ${debian_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT_DIR=${debian_docs}
          -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${ZELTRO_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
  COMMAND ${ZELTRO_GZIP} -9nf ${debian_docs}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
  COMMENT "Making the Debian copyright and changelog files" VERBATIM)
add_custom_target(zeltro_debian_docs ALL DEPENDS ${debian_docs}/copyright ${debian_docs}/changelog.gz)
foreach(component package IN ZIP_LISTS package_components package_names)
  install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELTRO developers")
# Each package's summary is the first line of its own description below.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${ZELTRO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELTRO_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME zeltro)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "advance the paper of a line printer by a number of lines
zeltro feeds a line printer line by line, one mark character per line, so
the paper shows where the feed went: a counted number of lines, or one line
for every press of Enter until Esc. When the printer refuses a line it asks
whether to abort or retry. The printer is the parallel port /dev/lp0, a USB
printer, or any path named in the ZELTRO_PRN environment variable.")

set(nuvel32_about "NUVEL32 is a C++20 library of routines on short strings (at most 255 bytes,
never on the heap), whole numbers in bases 2 to 16, Windows-style file names
and paths (drive C: stands for the root of the file system), an off-screen
console screen of code page 850 cells, and keyboard and timing.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libnuvel32-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "NUVEL32 utility library - development files
${nuvel32_about}
.
This package holds the headers, the library to link, the CMake package
(find_package(nuvel32 CONFIG)) and the pkg-config file.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${nuvel32_runtime_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "NUVEL32 utility library - shared library
${nuvel32_about}
.
This package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS "")
if(nuvel32_type STREQUAL "SHARED_LIBRARY")
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
  # CPack's scan of a shared library package writes postinst and postrm scripts that call
  # ldconfig, where Debian wants the ldconfig trigger: that package gets its Depends from
  # dpkg-shlibdeps through package_library.cmake, and its shlibs and triggers files here.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
  set(nuvel32_library_file
      ${PROJECT_BINARY_DIR}/nuvel32/${CMAKE_SHARED_LIBRARY_PREFIX}nuvel32${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION})
  set(library_control ${PROJECT_BINARY_DIR}/debian-control/library)
  file(WRITE ${library_control}/shlibs
       "libnuvel32 ${PROJECT_VERSION_MAJOR} ${nuvel32_runtime_package} (>= ${PROJECT_VERSION})\n")
  file(WRITE ${library_control}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${library_control}/shlibs ${library_control}/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  configure_file(cmake/package_library.cmake.in ${PROJECT_BINARY_DIR}/package_library.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_library.cmake)
elseif(ZELTRO_HAS_CUPS)
  # Programs linking the static library link libcups as well.
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS libcups2-dev)
endif()

include(CPack)
