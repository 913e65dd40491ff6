// Included after every other header of a file in kernels/avx512/, and end_avx512.h at its end:
// the functions between the two, and only they, are compiled for AVX-512F, DQ and VL (with AVX2
// and FMA). An inline function of a header included before stays built for every x86-64
// processor, so whichever copy of it the linker keeps, a caller elsewhere never meets an AVX-512
// instruction. The file itself is compiled with the same flags as the portable ones.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))), \
                             apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2,fma")
// GCC 12's AVX-512 headers make their undefined vectors by initialising a variable with itself,
// which -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
