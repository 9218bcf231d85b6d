// NUVEL32_API marks the library's public routines: the ones a shared build exports. The
// library is built with every other symbol hidden, so only what users may call is visible.
// A program using the shared library on Windows sees NUVEL32_SHARED (the CMake package and
// the pkg-config file set it) and imports the routines from the DLL.
#ifndef NUVEL32_EXPORT_H
#define NUVEL32_EXPORT_H

// Every public header includes this one first, so an older language level stops here with
// one message instead of an error deep inside a header. MSVC reports its level in _MSVC_LANG.
#if defined(_MSVC_LANG)
#  if _MSVC_LANG < 202002L
#    error "NUVEL32 needs C++20"
#  endif
#elif !defined(__cplusplus) || __cplusplus < 202002L
#  error "NUVEL32 needs C++20"
#endif

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(NUVEL32_BUILDING)
#    define NUVEL32_API __declspec(dllexport)
#  elif defined(NUVEL32_SHARED)
#    define NUVEL32_API __declspec(dllimport)
#  else
#    define NUVEL32_API
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define NUVEL32_API __attribute__((visibility("default")))
#else
#  define NUVEL32_API
#endif

#endif
