# Every C++ block of README.md and docs/library.md (fenced as ```cpp) is a program that the
# build compiles against the library as its users link it, and that a test runs: a block
# with its own main() as it stands, any other as the body of main() after the library's
# header and the standard headers the guide uses. A block that does not compile breaks the
# build; one that fails or crashes fails its test. They run in a folder of their own.
set(docs_with_code README.md docs/library.md)
set(docs_blocks_dir ${CMAKE_CURRENT_BINARY_DIR}/docs_blocks)
file(MAKE_DIRECTORY ${docs_blocks_dir}/run)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${docs_with_code})

foreach(doc IN LISTS docs_with_code)
  file(READ ${PROJECT_SOURCE_DIR}/${doc} text)
  # Semicolons and brackets would split or join CMake list elements: kept aside meanwhile.
  string(REPLACE ";" "@semicolon@" text "${text}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  string(REGEX MATCHALL "```cpp\n[^`]*```" blocks "${text}")
  string(MAKE_C_IDENTIFIER ${doc} doc_id)
  set(index 0)
  foreach(block IN LISTS blocks)
    math(EXPR index "${index} + 1")
    string(REGEX REPLACE "^```cpp\n" "" code "${block}")
    string(REGEX REPLACE "```$" "" code "${code}")
    string(REPLACE "@semicolon@" ";" code "${code}")
    string(REPLACE "@open@" "[" code "${code}")
    string(REPLACE "@close@" "]" code "${code}")
    if(code MATCHES "int main\\(")
      set(program "// ${doc}, C++ block ${index}\n${code}")
    else()
      set(program "// ${doc}, C++ block ${index}, as the body of main()
#include <nuvel32/nuvel32.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main() {
${code}
    return 0;
}
")
    endif()
    set(target zeltro_doc_${doc_id}_${index})
    file(CONFIGURE OUTPUT ${docs_blocks_dir}/${target}.cpp CONTENT "${program}" @ONLY)
    add_executable(${target} ${docs_blocks_dir}/${target}.cpp)
    target_link_libraries(${target} PRIVATE nuvel32::nuvel32)
    add_test(NAME docs_${doc_id}_block_${index} COMMAND ${target} WORKING_DIRECTORY ${docs_blocks_dir}/run)
  endforeach()
  if(index EQUAL 0)
    message(FATAL_ERROR "${doc} has no C++ block: the docs test looks for blocks fenced as ```cpp")
  endif()
endforeach()
