// The AVX-512 implementation's table: the white-light blocks eight points to a vector. The field
// of a single step is AVX2's: one CALC_FIELD is a small part of a run, and its kernel has not
// been ported. Built for every x86-64 processor, so that the check below runs anywhere.
#include "kernels/kernels.h"

namespace diffraction::field {

namespace avx2 {
bool fieldBlock(const FieldJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
void sincos(const double* x, double* s, double* c, std::size_t n);
}  // namespace avx2

namespace avx512 {

bool stepsBlock(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
void sincosAccurate(const double* x, double* s, double* c, std::size_t n);

namespace {
bool supported() {
    __builtin_cpu_init();  // the table may be asked before constructors have run
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("fma");
}
}  // namespace

extern const Kernels kernels{"avx512",   supported,    avx2::fieldBlock,
                             stepsBlock, avx2::sincos, sincosAccurate};

}  // namespace avx512
}  // namespace diffraction::field
