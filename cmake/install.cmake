# Installation: the zeltro command and its man page, the library with its headers, a CMake
# package (find_package(nuvel32 CONFIG) -> nuvel32::nuvel32), a pkg-config file, and a
# Debian package through CPack (cpack -G DEB in a build folder).
include(CMakePackageConfigHelpers)

set_target_properties(platform PROPERTIES OUTPUT_NAME nuvel32_platform EXPORT_NAME platform)
set_target_properties(platform_api PROPERTIES EXPORT_NAME platform_api)
set_target_properties(nuvel32_api PROPERTIES EXPORT_NAME nuvel32_api)

install(TARGETS nuvel32 nuvel32_api platform platform_api
        EXPORT nuvel32Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY nuvel32/include/nuvel32 platform/include/platform
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)

set(nuvel32_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nuvel32)
install(EXPORT nuvel32Targets NAMESPACE nuvel32:: DESTINATION ${nuvel32_cmake_dir} COMPONENT library)
configure_package_config_file(cmake/nuvel32Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/nuvel32Config.cmake INSTALL_DESTINATION ${nuvel32_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/nuvel32ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/nuvel32Config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/nuvel32ConfigVersion.cmake
        DESTINATION ${nuvel32_cmake_dir} COMPONENT library)

# The pkg-config file finds its prefix from its own place, so the installed tree can move.
file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/nuvel32.pc.in ${CMAKE_CURRENT_BINARY_DIR}/nuvel32.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/nuvel32.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

if(TARGET zeltro)
  install(TARGETS zeltro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
endif()
install(FILES docs/zeltro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)

set(CPACK_PACKAGE_NAME zeltro)
set(CPACK_PACKAGE_VENDOR "ZELTRO developers")
set(CPACK_PACKAGE_CONTACT "ZELTRO developers <dev@zeltro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Line-printer paper advance command and the NUVEL32 utility library")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
if(ZELTRO_HAS_CUPS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcups2")
endif()
include(CPack)
