# zeltro_set_warnings(target): the project's warnings on one target, in the spelling of the
# compiler family that builds it. Every target of the project calls it; nothing sets
# warnings globally, so code built from outside (GoogleTest, libvterm) keeps its own.
function(zeltro_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    message(WARNING "No warning flags known for the ${CMAKE_CXX_COMPILER_ID} compiler (${target})")
  endif()
endfunction()
