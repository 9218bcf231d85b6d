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
set(nuvel32_installed nuvel32)
if(nuvel32_type STREQUAL "SHARED_LIBRARY" AND NOT WIN32)
  add_library(nuvel32_archive STATIC $<TARGET_OBJECTS:nuvel32_objs>
    $<TARGET_OBJECTS:nuvel32_platform_portable> $<TARGET_OBJECTS:nuvel32_platform_os>)
  set_target_properties(nuvel32_archive PROPERTIES OUTPUT_NAME nuvel32 EXPORT_NAME nuvel32_static)
  target_link_libraries(nuvel32_archive PUBLIC $<BUILD_INTERFACE:nuvel32_api> PRIVATE ${platform_system_libs})
  target_include_directories(nuvel32_archive INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(nuvel32_archive INTERFACE cxx_std_20)
  list(APPEND nuvel32_installed nuvel32_archive)
endif()

install(TARGETS ${nuvel32_installed}
        EXPORT nuvel32Targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(DIRECTORY nuvel32/include/nuvel32
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(nuvel32_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nuvel32)
install(EXPORT nuvel32Targets NAMESPACE nuvel32:: DESTINATION ${nuvel32_cmake_dir} COMPONENT development)
configure_package_config_file(cmake/nuvel32Config.cmake.in
  ${PROJECT_BINARY_DIR}/nuvel32Config.cmake INSTALL_DESTINATION ${nuvel32_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nuvel32ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nuvel32Config.cmake
              ${PROJECT_BINARY_DIR}/nuvel32ConfigVersion.cmake
        DESTINATION ${nuvel32_cmake_dir} COMPONENT development)

# The pkg-config file finds its prefix from its own place, so the installed tree can move.
# It carries no language level: the headers need C++20, which the user's compiler is told.
file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
# What the library links (libdl where the C library lacks dlopen, Winsock on Windows) is for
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
configure_file(cmake/nuvel32.pc.in ${PROJECT_BINARY_DIR}/nuvel32.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nuvel32.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(TARGET zeltro AND WIN32)
  # A Windows program's folder holds it beside its documents (windows_release.cmake).
  install(TARGETS zeltro RUNTIME DESTINATION . COMPONENT command)
elseif(TARGET zeltro)
  install(TARGETS zeltro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
  # The man page goes in compressed, as man pages are on Debian and its derivatives.
  find_program(ZELTRO_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zeltro.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/zeltro.1 ${PROJECT_BINARY_DIR}/zeltro.1
    COMMAND ${ZELTRO_GZIP} -9nf ${PROJECT_BINARY_DIR}/zeltro.1
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/zeltro.1
    COMMENT "Compressing the man page" VERBATIM)
  add_custom_target(zeltro_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/zeltro.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/zeltro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
endif()
