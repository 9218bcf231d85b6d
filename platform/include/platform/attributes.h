// Hints to the optimiser in each compiler's own spelling, so that no source names a
// compiler's attributes itself. Each is a hint only: a compiler that knows none of them
// builds the same program, maybe slower.
//   ZELTRO_ALWAYS_INLINE  inline this function into every caller
//   ZELTRO_NOINLINE       never inline it (a rare path kept out of its caller's registers)
//   ZELTRO_HOT            the function runs often: optimise it for speed
//   ZELTRO_COLD           the function runs rarely: keep it small and out of the hot path
#ifndef PLATFORM_ATTRIBUTES_H
#define PLATFORM_ATTRIBUTES_H

#if defined(__GNUC__) || defined(__clang__)
#  define ZELTRO_ALWAYS_INLINE [[gnu::always_inline]]
#  define ZELTRO_NOINLINE [[gnu::noinline]]
#  define ZELTRO_HOT [[gnu::hot]]
#  define ZELTRO_COLD [[gnu::cold]]
#elif defined(_MSC_VER)
#  define ZELTRO_ALWAYS_INLINE [[msvc::forceinline]]
#  define ZELTRO_NOINLINE [[msvc::noinline]]
#  define ZELTRO_HOT
#  define ZELTRO_COLD
#else
#  define ZELTRO_ALWAYS_INLINE
#  define ZELTRO_NOINLINE
#  define ZELTRO_HOT
#  define ZELTRO_COLD
#endif

#endif
