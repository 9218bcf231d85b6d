# Packages: `cpack` in a build folder. A Windows build makes the Windows downloads
# (windows_release.cmake); a Linux build makes two sets of packages from the same build, one
# for Debian and its derivatives (cpack -G DEB) and one for RPM systems (cpack -G RPM), split
# the way each splits a library and its command:
#   Debian            RPM                 holds
#   zeltro            zeltro              the command and its man page
#   libnuvel32-<N>    libnuvel32          the shared library (N is its SOVERSION, the number
#                                         in its SONAME)
#   libnuvel32-dev    libnuvel32-devel    headers, the shared library's link, the CMake
#                                         package and the .pc file
#   (in -dev)         libnuvel32-static   the static library
# Both sets need both libraries, so they are made from a build with BUILD_SHARED_LIBS=ON
# (preset `deb`), which installs the static library beside the shared one. The Debian set
# takes the install components command, library and development, with its libraries in
# CMAKE_INSTALL_LIBDIR (the multiarch folder); the RPM set takes rpm_command, rpm_library,
# rpm_development and rpm_static, the same files with the libraries in the RPM library
# folder (ZELTRO_RPM_LIBDIR, %{_libdir}), which only a component install (cpack) installs.
# What each package says about itself is written once below and put in each format's form.
# Each Debian package carries /usr/share/doc/<package>/copyright (from LICENSE) and
# changelog.gz (from CHANGELOG.md), each RPM package its licence in
# /usr/share/licenses/<package> and the changelog in its %changelog, all made at build time
# (package_docs.cmake). Dependencies come from dpkg-shlibdeps and from rpmbuild's own scan.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_release.cmake)
  return()
endif()

# The Maintainer field: ZELTRO_MAINTAINER when given, else DEBFULLNAME and DEBEMAIL from the
# environment (as Debian's own tools take them). Without either the packages are not made:
# no made-up address is ever shipped.
set(ZELTRO_MAINTAINER "" CACHE STRING
    "Maintainer of the packages (Debian's Maintainer, RPM's Packager and changelog): Name <address> (empty: DEBFULLNAME and DEBEMAIL)")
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
# when a cups: queue is opened (libcups.so.2), so the command only recommends it and the
# development packages need no libcups headers. Debian names the package; an RPM system
# names the library as its packages provide it, whatever package holds it there.
set(package_cups_recommends libcups2)
set(package_cups_dev_depends "")
set(rpm_isa_suffix "")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(rpm_isa_suffix "(64bit)")
endif()
set(rpm_cups_recommends "libcups.so.2()${rpm_isa_suffix}")

# The RPM library folder: lib64 on 64-bit systems, lib on 32-bit ones.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(rpm_default_libdir lib64)
else()
  set(rpm_default_libdir lib)
endif()
set(ZELTRO_RPM_LIBDIR ${rpm_default_libdir} CACHE STRING "Library folder of the RPM packages, under /usr (%{_libdir})")

get_target_property(nuvel32_type nuvel32 TYPE)
get_target_property(nuvel32_soversion nuvel32 SOVERSION)
set(nuvel32_runtime_package libnuvel32-${nuvel32_soversion})
set(package_components development library)
set(package_names libnuvel32-dev ${nuvel32_runtime_package})
set(rpm_components rpm_development rpm_library rpm_static)
set(rpm_names libnuvel32-devel libnuvel32 libnuvel32-static)
if(TARGET zeltro)
  list(APPEND package_components command)
  list(APPEND package_names zeltro)
  list(APPEND rpm_components rpm_command)
  list(APPEND rpm_names zeltro)
endif()

# Why cpack must stop, said when it runs (configuring and building work either way).
set(package_refusal "")
if(NOT nuvel32_type STREQUAL "SHARED_LIBRARY")
  set(package_refusal "The packages hold both the shared and the static library: make them \
from a build with -DBUILD_SHARED_LIBS=ON, e.g. cmake --preset deb && cmake --build --preset deb \
&& cpack --preset deb (Debian) or cd build/deb && cpack -G RPM (RPM)")
elseif(zeltro_maintainer STREQUAL "")
  set(package_refusal "No maintainer for the packages: set DEBFULLNAME and DEBEMAIL, or \
pass -DZELTRO_MAINTAINER=\"Name <address>\", and configure again (cmake -B ${PROJECT_BINARY_DIR})")
endif()

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RPM_PACKAGE_RELEASE 1)
if(nuvel32_type STREQUAL "SHARED_LIBRARY")
  # The RPM set's own install components: the same files, the libraries in its folder.
  nuvel32_install_library(${ZELTRO_RPM_LIBDIR} rpm_ rpm_static EXCLUDE_FROM_ALL)
  # The shared library carries the SysV hash section beside the GNU one, as RPM systems
  # check (for both sets alike: the loader reads the GNU one).
  target_link_options(nuvel32 PRIVATE -Wl,--hash-style=both)
  if(TARGET zeltro)
    zeltro_install_command(rpm_command EXCLUDE_FROM_ALL)
  endif()
endif()

if(package_refusal STREQUAL "")
  find_program(ZELTRO_GZIP gzip REQUIRED)
  # The documents of both sets, once for all packages: Debian's copyright and changelog.gz,
  # RPM's %changelog.
  set(package_docs ${PROJECT_BINARY_DIR}/package-docs)
  set(package_doc_files ${package_docs}/copyright ${package_docs}/changelog.gz ${package_docs}/rpm-changelog)
  add_custom_command(OUTPUT ${package_doc_files}
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT_DIR=${package_docs}
            -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${zeltro_maintainer}
            -DVERSION=${PROJECT_VERSION} -DRPM_RELEASE=${CPACK_RPM_PACKAGE_RELEASE}
            -P ${PROJECT_SOURCE_DIR}/cmake/package_docs.cmake
    COMMAND ${ZELTRO_GZIP} -9nf ${package_docs}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${PROJECT_SOURCE_DIR}/cmake/package_docs.cmake
    COMMENT "Making the packages' copyright and changelog files" VERBATIM)
  add_custom_target(zeltro_package_docs ALL DEPENDS ${package_doc_files})
  foreach(component package IN ZIP_LISTS package_components package_names)
    install(FILES ${package_docs}/copyright ${package_docs}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endforeach()
  set(CPACK_RPM_CHANGELOG_FILE ${package_docs}/rpm-changelog)
  foreach(component package IN ZIP_LISTS rpm_components rpm_names)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
    string(TOUPPER ${component} component_upper)
    set(CPACK_RPM_${component_upper}_USER_FILELIST "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/licenses/${package}/LICENSE")
    set(CPACK_RPM_${component_upper}_PACKAGE_NAME ${package})
  endforeach()
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELTRO developers")
# Each package has a summary of its own, below.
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

# What each package says about itself, for both sets: a one-line summary (Debian's
# synopsis, lower-case; RPM's Summary starts with a capital) and paragraphs parted by blank
# lines (Debian marks the blank line with a full stop).
set(about_command_summary "advance the paper of a line printer by a number of lines")
set(about_command "zeltro feeds a line printer line by line, one mark character per line, so
the paper shows where the feed went: a counted number of lines, or one line
for every press of Enter until Esc. When the printer refuses a line it asks
whether to abort or retry.

The printer is the parallel port /dev/lp0 or the USB printer /dev/usb/lp0,
or what the ZELTRO_PRN environment variable names: a device or file, a
network printer (socket://HOST[:PORT], raw TCP, port 9100 by default) or a
CUPS queue (cups:QUEUE, one raw job; needs the CUPS library, libcups).")
set(nuvel32_about "NUVEL32 is a C++20 library of routines on short strings (at most 255 bytes,
never on the heap), whole numbers in bases 2 to 16, Windows-style file names
and paths (drive C: stands for the root of the file system), an off-screen
console screen of code page 850 cells, and keyboard and timing.")
set(about_library_summary "NUVEL32 utility library - shared library")
set(about_library "${nuvel32_about}

This package holds the shared library.")
set(about_development_summary "NUVEL32 utility library - development files")
set(about_development_debian "${nuvel32_about}

This package holds the headers, the shared library's link, the static
library, the CMake package (find_package(nuvel32 CONFIG)) and the pkg-config
file.")
set(about_development_rpm "${nuvel32_about}

This package holds the headers, the shared library's link, the CMake package
(find_package(nuvel32 CONFIG)) and the pkg-config file; the static library
is in libnuvel32-static.")
set(about_static_summary "NUVEL32 utility library - static library")
set(about_static "${nuvel32_about}

This package holds the static library (nuvel32::nuvel32_static in the CMake
package, pkg-config --static), built from the same objects as the shared
one.")

# debian_description(OUT SUMMARY TEXT) and rpm_texts(COMPONENT SUMMARY TEXT): the two forms.
function(debian_description out summary text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  set(${out} "${summary}\n${text}" PARENT_SCOPE)
endfunction()
function(rpm_texts component summary text)
  string(SUBSTRING "${summary}" 0 1 first)
  string(SUBSTRING "${summary}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(CPACK_RPM_${component}_PACKAGE_SUMMARY "${first}${rest}" PARENT_SCOPE)
  set(CPACK_RPM_${component}_PACKAGE_DESCRIPTION "${text}" PARENT_SCOPE)
endfunction()

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME zeltro)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS ${package_cups_recommends})
debian_description(CPACK_DEBIAN_COMMAND_DESCRIPTION "${about_command_summary}" "${about_command}")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libnuvel32-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ${package_cups_dev_depends})
debian_description(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${about_development_summary}" "${about_development_debian}")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${nuvel32_runtime_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
debian_description(CPACK_DEBIAN_LIBRARY_DESCRIPTION "${about_library_summary}" "${about_library}")

# The RPM set. Each package needs the one below it at the same version, as RPM systems tie
# a library's -devel and -static packages; rpmbuild finds the rest (libnuvel32.so.N
# and the C and C++ runtime's libraries).
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# The Packager, and the command's weak dependency: CPack 3.25 writes no Recommends tag of
# its own, so the preamble of every package's rpmbuild input gets the tag where the package
# is the command.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${zeltro_maintainer}
%{lua: if rpm.expand('%{name}') == 'zeltro' then print('Recommends: ${rpm_cups_recommends}') end}")
# Folders that the system's own packages own (filesystem, man-pages, cmake, pkgconf).
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/licenses /usr/share/man /usr/share/man/man1
    /usr/${ZELTRO_RPM_LIBDIR}/cmake /usr/${ZELTRO_RPM_LIBDIR}/pkgconfig)
# The library package runs ldconfig when it comes and goes, as RPM systems without
# ldconfig file triggers need.
file(WRITE ${PROJECT_BINARY_DIR}/rpm-scripts/ldconfig "/sbin/ldconfig\n")
set(CPACK_RPM_RPM_LIBRARY_POST_INSTALL_SCRIPT_FILE ${PROJECT_BINARY_DIR}/rpm-scripts/ldconfig)
set(CPACK_RPM_RPM_LIBRARY_POST_UNINSTALL_SCRIPT_FILE ${PROJECT_BINARY_DIR}/rpm-scripts/ldconfig)
set(CPACK_RPM_RPM_COMMAND_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_RPM_LIBRARY_PACKAGE_GROUP "System Environment/Libraries")
set(CPACK_RPM_RPM_DEVELOPMENT_PACKAGE_GROUP "Development/Libraries")
set(CPACK_RPM_RPM_STATIC_PACKAGE_GROUP "Development/Libraries")
rpm_texts(RPM_COMMAND "${about_command_summary}" "${about_command}")
rpm_texts(RPM_LIBRARY "${about_library_summary}" "${about_library}")
rpm_texts(RPM_DEVELOPMENT "${about_development_summary}" "${about_development_rpm}")
set(CPACK_RPM_RPM_DEVELOPMENT_PACKAGE_REQUIRES "libnuvel32%{?_isa} = %{version}")
rpm_texts(RPM_STATIC "${about_static_summary}" "${about_static}")
set(CPACK_RPM_RPM_STATIC_PACKAGE_REQUIRES "libnuvel32-devel%{?_isa} = %{version}")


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
  # Shared libraries are executable on RPM systems (a Debian host installs them without the
  # execute bits, as Debian wants them).
  get_filename_component(nuvel32_library_name ${nuvel32_library_file} NAME)
  string(APPEND CPACK_RPM_RPM_LIBRARY_USER_FILELIST
         ";%attr(0755,root,root) ${CPACK_PACKAGING_INSTALL_PREFIX}/${ZELTRO_RPM_LIBDIR}/${nuvel32_library_name}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_library.cmake.in ${PROJECT_BINARY_DIR}/package_library.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_library.cmake)

include(CPack)
