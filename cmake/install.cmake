# Installation, in three components that the packages follow:
#   command      the zeltro command and its man page (on Windows: zeltro.exe and its
#                documents in one folder)
#   library      the shared library, when BUILD_SHARED_LIBS builds one
#   development  the headers, the static library (and the shared library's link), the CMake
#                package (find_package(nuvel32 CONFIG) -> nuvel32::nuvel32) and nuvel32.pc
# Only the nuvel32 headers are installed; the platform layer stays inside the library.
include(CMakePackageConfigHelpers)

# A shared build installs the static library beside the shared one, as library packages
# do: the same objects archived as libnuvel32.a, for the CMake package's
# nuvel32::nuvel32_static and for pkg-config --static.
get_target_property(nuvel32_type nuvel32 TYPE)
if(nuvel32_type STREQUAL "SHARED_LIBRARY" AND NOT WIN32)
  add_library(nuvel32_archive STATIC $<TARGET_OBJECTS:nuvel32_objs>
    $<TARGET_OBJECTS:nuvel32_platform_portable> $<TARGET_OBJECTS:nuvel32_platform_os>)
  set_target_properties(nuvel32_archive PROPERTIES OUTPUT_NAME nuvel32 EXPORT_NAME nuvel32_static)
  target_link_libraries(nuvel32_archive PUBLIC $<BUILD_INTERFACE:nuvel32_api> PRIVATE ${platform_system_libs})
  target_include_directories(nuvel32_archive INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(nuvel32_archive INTERFACE cxx_std_20)
endif()

# nuvel32_install_library(LIBDIR COMPONENT_PREFIX STATIC_COMPONENT [EXCLUDE_FROM_ALL])
# The library's install rules for one library folder: the shared (or, in a static-only build,
# the static) library in <prefix>library and <prefix>development, the static library of a
# shared build in STATIC_COMPONENT, with its CMake targets in a file of their own
# (nuvel32StaticTargets.cmake, which nuvel32Config.cmake reads when it is there), so that a
# package set may hold it apart. The plain install and the Debian packages take the rules
# for CMAKE_INSTALL_LIBDIR; the RPM packages add a second set, for their own library folder,
# that only a component install (cpack) installs.
function(nuvel32_install_library libdir prefix static_component)
  set(exclude ${ARGN})
  set(development ${prefix}development)
  set(export_name nuvel32${prefix}Targets)
  install(TARGETS nuvel32 EXPORT ${export_name}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${prefix}library ${exclude}
          LIBRARY DESTINATION ${libdir} COMPONENT ${prefix}library NAMELINK_COMPONENT ${development} ${exclude}
          ARCHIVE DESTINATION ${libdir} COMPONENT ${development} ${exclude})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/nuvel32/include/nuvel32
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${development} ${exclude})

  set(cmake_dir ${libdir}/cmake/nuvel32)
  set(out ${PROJECT_BINARY_DIR}/install/${prefix}library)
  install(EXPORT ${export_name} NAMESPACE nuvel32:: FILE nuvel32Targets.cmake
          DESTINATION ${cmake_dir} COMPONENT ${development} ${exclude})
  if(TARGET nuvel32_archive)
    install(TARGETS nuvel32_archive EXPORT nuvel32${prefix}StaticTargets
            ARCHIVE DESTINATION ${libdir} COMPONENT ${static_component} ${exclude})
    install(EXPORT nuvel32${prefix}StaticTargets NAMESPACE nuvel32:: FILE nuvel32StaticTargets.cmake
            DESTINATION ${cmake_dir} COMPONENT ${static_component} ${exclude})
  endif()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nuvel32Config.cmake.in
    ${out}/nuvel32Config.cmake INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file(${out}/nuvel32ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${out}/nuvel32Config.cmake ${out}/nuvel32ConfigVersion.cmake
          DESTINATION ${cmake_dir} COMPONENT ${development} ${exclude})

  # The pkg-config file finds its prefix from its own place, so the installed tree can move.
  file(RELATIVE_PATH pc_to_prefix /prefix/${libdir}/pkgconfig /prefix)
  set(pc_libdir ${libdir})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/nuvel32.pc.in ${out}/nuvel32.pc @ONLY)
  install(FILES ${out}/nuvel32.pc DESTINATION ${libdir}/pkgconfig COMPONENT ${development} ${exclude})
endfunction()

# The pkg-config file carries no language level: the headers need C++20, which the user's
# compiler is told. What the library links (libdl where the C library lacks dlopen, Winsock on Windows) is for
# its users' link line too when it is static, and only for static linking against it when it
# is shared.
set(pc_cflags "")
set(pc_link_libs "")
if(platform_system_libs)
  list(TRANSFORM platform_system_libs PREPEND "-l" OUTPUT_VARIABLE pc_link_libs)
  list(JOIN pc_link_libs " " pc_link_libs)
endif()
set(pc_libs "")
set(pc_libs_private "")
if(nuvel32_type STREQUAL "SHARED_LIBRARY")
  set(pc_cflags " -DNUVEL32_SHARED")
  set(pc_libs_private "${pc_link_libs}")
else()
  string(PREPEND pc_link_libs " ")
  set(pc_libs "${pc_link_libs}")
endif()
nuvel32_install_library(${CMAKE_INSTALL_LIBDIR} "" development)

if(TARGET zeltro AND WIN32)
  # A Windows program's folder holds it beside its documents (windows_release.cmake).
  install(TARGETS zeltro RUNTIME DESTINATION . COMPONENT command)
elseif(TARGET zeltro)
  # The man page goes in compressed, as man pages are on Debian and its derivatives.
  find_program(ZELTRO_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zeltro.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/zeltro.1 ${PROJECT_BINARY_DIR}/zeltro.1
    COMMAND ${ZELTRO_GZIP} -9nf ${PROJECT_BINARY_DIR}/zeltro.1
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/zeltro.1
    COMMENT "Compressing the man page" VERBATIM)
  add_custom_target(zeltro_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/zeltro.1.gz)
endif()

# zeltro_install_command(COMPONENT [EXCLUDE_FROM_ALL]): the command and its man page, on
# systems other than Windows (the RPM packages add a component of their own, as for the
# library).
function(zeltro_install_command component)
  install(TARGETS zeltro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component} ${ARGN})
  install(FILES ${PROJECT_BINARY_DIR}/zeltro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${component} ${ARGN})
endfunction()
if(TARGET zeltro AND NOT WIN32)
  zeltro_install_command(command)
endif()
