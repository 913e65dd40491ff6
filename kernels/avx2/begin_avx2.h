// Included after every other header of a file in kernels/avx2/, and end_avx2.h at its end: the
// functions between the two, and only they, are compiled for AVX2 and FMA. An inline function
// of a header included before stays built for every x86-64 processor, so whichever copy of it
// the linker keeps, a portable caller never meets an AVX2 instruction. The file itself is
// compiled with the same flags as the portable ones.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
