// The AVX2 implementation's table: four points to a vector, with fused multiply-adds. Built for
// every x86-64 processor, so that the check below runs anywhere; only the kernel files are built
// for AVX2.
#include "kernels/kernels.h"

namespace diffraction::field::avx2 {

#include "kernels/implementation.h"

namespace {
bool supported() {
    __builtin_cpu_init();  // the table may be asked before constructors have run
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
}  // namespace

extern const Kernels kernels{"avx2",      supported, fieldBlock,    stepsBlock,
                             colourSteps, sincos,    sincosAccurate};

}  // namespace diffraction::field::avx2
