# Compiles each public header as C++17 and checks that the compile fails with "NUVEL32 needs
# C++20" as its first error, rather than with an error deep inside a header.
#   cmake -DCOMPILER=c++ -DINCLUDE_DIR=... -DHEADERS="a.h;b.h" -DWORK_DIR=... -P older_standard.cmake
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(header IN LISTS HEADERS)
  string(MAKE_C_IDENTIFIER ${header} id)
  set(source ${WORK_DIR}/cxx17_${id}.cpp)
  file(WRITE ${source} "#include <nuvel32/${header}>\nint main() { return 0; }\n")
  execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${header} compiled as C++17")
  endif()
  string(REGEX MATCH "error[^\n]*" first_error "${errors}")
  if(NOT first_error MATCHES "NUVEL32 needs C\\+\\+20")
    message(FATAL_ERROR "${header} as C++17: the first error is not the language level:\n${errors}")
  endif()
endforeach()
message(STATUS "every header stops a C++17 compile with \"NUVEL32 needs C++20\"")
