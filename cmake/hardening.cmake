# The hardening flags Debian builds its packages with: fortified C library calls (which
# need optimisation to see buffer sizes), stack protection, and relocations made
# read-only and bound at start-up (relro, now). For the project's own targets only.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(WARNING "No hardening flags known for the ${CMAKE_CXX_COMPILER_ID} compiler")
  return()
endif()
add_compile_options(-fstack-protector-strong
                    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
if(NOT WIN32)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
