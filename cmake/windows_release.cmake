# The Windows downloads, made by `cmake --build --preset win64-release --target package`
# (CPack's ZIP and NSIS generators; the same for win32-release):
#   zeltro-VERSION-ARCH.zip         zeltro.exe, README.txt, LICENSE.txt, the manual as a page
#                                   (zeltro.html) and the printer guide (printers.txt)
#   zeltro-VERSION-ARCH-setup.exe   an installer of the same files into %ProgramFiles%\ZELTRO,
#                                   with an uninstaller (cmake/nsis/NSIS.template.in)
#   nuvel32-VERSION-ARCH-sdk.zip    the library for mingw-w64 users: include/nuvel32/,
#                                   lib/libnuvel32.a, the CMake package, nuvel32.pc
# ARCH is win64 or win32. Text files have CR LF line ends. Included by package.cmake.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_arch win64)
  set(nsis_target amd64-unicode)
  set(nsis_install_root "$PROGRAMFILES64")
else()
  set(windows_arch win32)
  set(nsis_target x86-unicode)
  set(nsis_install_root "$PROGRAMFILES")
endif()

# ---- the documents beside zeltro.exe ------------------------------------------------------

find_program(ZELTRO_GROFF groff)
set(windows_docs ${PROJECT_BINARY_DIR}/windows-docs)
set(windows_doc_files "")
# windows_text(OUTPUT INPUT [MAN]): OUTPUT made from INPUT with CR LF line ends (MAN: as HTML).
function(windows_text output input)
  set(groff_option "")
  if(ARGN STREQUAL "MAN")
    set(groff_option -DGROFF=${ZELTRO_GROFF})
  endif()
  add_custom_command(OUTPUT ${windows_docs}/${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${windows_docs}/${output} ${groff_option}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Making ${output}" VERBATIM)
  set(windows_doc_files ${windows_doc_files} ${windows_docs}/${output} PARENT_SCOPE)
endfunction()
windows_text(README.txt ${PROJECT_SOURCE_DIR}/README.md)
# LICENSE.txt is made now: the installer's licence page names it when CPack is configured.
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE
                -DOUTPUT=${windows_docs}/LICENSE.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
list(APPEND windows_doc_files ${windows_docs}/LICENSE.txt)
windows_text(printers.txt ${PROJECT_SOURCE_DIR}/docs/printers.md)
if(ZELTRO_GROFF)
  windows_text(zeltro.html ${PROJECT_SOURCE_DIR}/docs/zeltro.1 MAN)
else()
  message(STATUS "groff not found: the Windows downloads carry the manual as zeltro.1 (install groff)")
  windows_text(zeltro.1.txt ${PROJECT_SOURCE_DIR}/docs/zeltro.1)
endif()
add_custom_target(zeltro_windows_docs ALL DEPENDS ${windows_doc_files})
if(TARGET zeltro)
  install(FILES ${windows_doc_files} DESTINATION . COMPONENT command)
endif()
install(FILES ${windows_docs}/LICENSE.txt DESTINATION . COMPONENT development)

# ---- the packages -------------------------------------------------------------------------

set(CPACK_PACKAGE_NAME ZELTRO)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZELTRO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Advances the paper of a line printer by a number of lines")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# The files sit at the top of each zip (Explorer's "Extract All" makes the folder).
set(CPACK_COMPONENTS_ALL development)
if(TARGET zeltro)
  list(APPEND CPACK_COMPONENTS_ALL command)
endif()
set(CPACK_ARCHIVE_COMMAND_FILE_NAME zeltro-${PROJECT_VERSION}-${windows_arch})
set(CPACK_ARCHIVE_DEVELOPMENT_FILE_NAME nuvel32-${PROJECT_VERSION}-${windows_arch}-sdk)

find_program(ZELTRO_MAKENSIS makensis)
if(TARGET zeltro AND ZELTRO_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
elseif(TARGET zeltro)
  message(STATUS "makensis not found: no Windows installer is made (install nsis)")
endif()
set(CPACK_NSIS_EXECUTABLE ${ZELTRO_MAKENSIS})
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis) # our NSIS.template.in
set(CPACK_ZELTRO_NSIS_TARGET ${nsis_target})
set(CPACK_NSIS_INSTALL_ROOT "${nsis_install_root}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZELTRO)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ZELTRO)
set(CPACK_NSIS_PACKAGE_NAME "ZELTRO ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "ZELTRO ${PROJECT_VERSION}")
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_RESOURCE_FILE_LICENSE ${windows_docs}/LICENSE.txt)
# The installer holds the command alone, as one piece (no component page of CPack's own).
set(zeltro_setup_name zeltro-${PROJECT_VERSION}-${windows_arch}-setup)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake.in ${PROJECT_BINARY_DIR}/windows_package.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/windows_package.cmake)

include(CPack)
