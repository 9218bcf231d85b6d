# Packages: `cpack` in a build folder. A Windows build makes the Windows downloads
# (windows_release.cmake); a Linux build makes one set of Debian packages, split the way
# Debian splits a library and its command:
#   zeltro            the command and its man page
#   libnuvel32-<N>    the shared library (N is its SOVERSION, the number in its SONAME)
#   libnuvel32-dev    headers, the static library, the shared library's link, the CMake
#                     package and the .pc file
# The set needs both libraries, so it is made from a build with BUILD_SHARED_LIBS=ON (preset
# `deb`), which installs the static library beside the shared one. Each package carries
# /usr/share/doc/<package>/copyright (from LICENSE) and changelog.gz (from CHANGELOG.md),
# both made at build time. Dependencies come from dpkg-shlibdeps.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_release.cmake)
  return()
endif()

# The Maintainer field: ZELTRO_MAINTAINER when given, else DEBFULLNAME and DEBEMAIL from the
# environment (as Debian's own tools take them). Without either the packages are not made:
# no made-up address is ever shipped.
set(ZELTRO_MAINTAINER "" CACHE STRING
    "Maintainer field of the Debian packages: Name <address> (empty: DEBFULLNAME and DEBEMAIL)")
set(zeltro_maintainer "${ZELTRO_MAINTAINER}")
if(zeltro_maintainer STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<.*>")
    set(zeltro_maintainer "$ENV{DEBEMAIL}") # already "Name <address>"
  elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(zeltro_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
if(NOT zeltro_maintainer STREQUAL "" AND NOT zeltro_maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The packages' maintainer must read \"Name <address>\", not \"${zeltro_maintainer}\"")
endif()

# How the command and the library's users reach libcups: the library loads it at run time
# when a cups: queue is opened, so the command only recommends it and the development
# package needs no libcups headers.
set(package_cups_recommends libcups2)
set(package_cups_dev_depends "")

get_target_property(nuvel32_type nuvel32 TYPE)
get_target_property(nuvel32_soversion nuvel32 SOVERSION)
set(nuvel32_runtime_package libnuvel32-${nuvel32_soversion})
set(package_components development library)
set(package_names libnuvel32-dev ${nuvel32_runtime_package})
if(TARGET zeltro)
  list(APPEND package_components command)
  list(APPEND package_names zeltro)
endif()

# Why cpack must stop, said when it runs (configuring and building work either way).
set(package_refusal "")
if(NOT nuvel32_type STREQUAL "SHARED_LIBRARY")
  set(package_refusal "The Debian packages hold both the shared and the static library: make them \
from a build with -DBUILD_SHARED_LIBS=ON, e.g. cmake --preset deb && cmake --build --preset deb \
&& cpack --preset deb")
elseif(zeltro_maintainer STREQUAL "")
  set(package_refusal "No maintainer for the Debian packages: set DEBFULLNAME and DEBEMAIL, or \
pass -DZELTRO_MAINTAINER=\"Name <address>\", and configure again (cmake -B ${PROJECT_BINARY_DIR})")
endif()

if(package_refusal STREQUAL "")
  find_program(ZELTRO_GZIP gzip REQUIRED)
  # copyright and changelog.gz, once for all packages.
  set(debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
  add_custom_command(OUTPUT ${debian_docs}/copyright ${debian_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT_DIR=${debian_docs}
            -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${zeltro_maintainer}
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
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELTRO developers")
# Each package's summary is the first line of its own description below.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${zeltro_maintainer}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${zeltro_maintainer}")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME zeltro)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS ${package_cups_recommends})
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "advance the paper of a line printer by a number of lines
zeltro feeds a line printer line by line, one mark character per line, so
the paper shows where the feed went: a counted number of lines, or one line
for every press of Enter until Esc. When the printer refuses a line it asks
whether to abort or retry.
.
The printer is the parallel port /dev/lp0 or the USB printer /dev/usb/lp0,
or what the ZELTRO_PRN environment variable names: a device or file, a
network printer (socket://HOST[:PORT], raw TCP, port 9100 by default) or a
CUPS queue (cups:QUEUE, one raw job; needs libcups2).")

set(nuvel32_about "NUVEL32 is a C++20 library of routines on short strings (at most 255 bytes,
never on the heap), whole numbers in bases 2 to 16, Windows-style file names
and paths (drive C: stands for the root of the file system), an off-screen
console screen of code page 850 cells, and keyboard and timing.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libnuvel32-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ${package_cups_dev_depends})
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "NUVEL32 utility library - development files
${nuvel32_about}
.
This package holds the headers, the shared library's link, the static
library, the CMake package (find_package(nuvel32 CONFIG)) and the pkg-config
file.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${nuvel32_runtime_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "NUVEL32 utility library - shared library
${nuvel32_about}
.
This package holds the shared library.")

if(nuvel32_type STREQUAL "SHARED_LIBRARY")
  # CPack's scan of a shared library package writes postinst and postrm scripts that call
  # ldconfig, where Debian wants the ldconfig trigger: that package gets its Depends from
  # dpkg-shlibdeps through package_library.cmake, and its shlibs and triggers files here.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
  get_target_property(nuvel32_file_version nuvel32 VERSION)
  set(nuvel32_library_file
      ${PROJECT_BINARY_DIR}/nuvel32/${CMAKE_SHARED_LIBRARY_PREFIX}nuvel32${CMAKE_SHARED_LIBRARY_SUFFIX}.${nuvel32_file_version})
  set(library_control ${PROJECT_BINARY_DIR}/debian-control/library)
  file(WRITE ${library_control}/shlibs
       "libnuvel32 ${nuvel32_soversion} ${nuvel32_runtime_package} (>= ${PROJECT_VERSION})\n")
  file(WRITE ${library_control}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${library_control}/shlibs ${library_control}/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_library.cmake.in ${PROJECT_BINARY_DIR}/package_library.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_library.cmake)

include(CPack)
