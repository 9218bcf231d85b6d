# zeltro_set_warnings(target): the project's warnings on one target, in the spelling of the
# compiler family that builds it, as errors with ZELTRO_WERROR. Every target of the project
# calls it; nothing sets warnings globally, so code built from outside (GoogleTest,
# libvterm, a host project) keeps its own.
function(zeltro_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${ZELTRO_WERROR}>:-Werror>)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZELTRO_WERROR}>:/WX>)
  else()
    message(WARNING "No warning flags known for the ${CMAKE_CXX_COMPILER_ID} compiler (${target})")
  endif()
endfunction()
