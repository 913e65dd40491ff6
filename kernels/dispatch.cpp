// Which kernels this processor runs. The AVX2 blocks are built only on x86-64, and run only where
// avx2Supported() is true; elsewhere the AVX2 entry points exist so that every processor links
// the same program, and they are never called.
#include "kernels/white_light_blocks.h"
#include "state/error.h"

namespace diffraction::field {

bool avx2Supported() {
#if DIFFRACTION_HAVE_AVX2
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
#else
    return false;
#endif
}

#if !DIFFRACTION_HAVE_AVX2
bool fieldBlockAvx2(const FieldJob&, std::size_t, std::size_t, FieldTally&, const KernelSeam*) {
    throw Error("вычисление поля с AVX2 не собрано для этого процессора");
}

void sincosAvx2(const double*, double*, double*, std::size_t) {
    throw Error("вычисление поля с AVX2 не собрано для этого процессора");
}

bool stepsBlockAvx2(const StepsJob&, std::size_t, std::size_t, FieldTally&, const KernelSeam*) {
    throw Error("вычисление белого света с AVX2 не собрано для этого процессора");
}

void sincosAccurateAvx2(const double*, double*, double*, std::size_t) {
    throw Error("вычисление белого света с AVX2 не собрано для этого процессора");
}
#endif

}  // namespace diffraction::field
