// The AVX-512 implementation's table: eight points to a vector, the AVX2 operations lane by
// lane. Built for every x86-64 processor, so that the check below runs anywhere; only the kernel
// files are built for AVX-512.
#include "kernels/kernels.h"

namespace diffraction::field::avx512 {

#include "kernels/implementation.h"

namespace {
bool supported() {
    __builtin_cpu_init();  // the table may be asked before constructors have run
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("fma");
}
}  // namespace

extern const Kernels kernels{"avx512",    supported, fieldBlock,    stepsBlock,
                             colourSteps, sincos,    sincosAccurate};

}  // namespace diffraction::field::avx512
