// Processors other than x86-64 have no AVX2 white-light blocks. avx2Supported() is false there,
// so the run never calls these; they exist so that every processor links the same program.
#include "core/white_light.h"
#include "state/error.h"

namespace diffraction::field {

bool stepsBlockAvx2(const StepsJob&, std::size_t, std::size_t, FieldTally&, const KernelSeam*) {
    throw Error("вычисление белого света с AVX2 не собрано для этого процессора");
}

void sincosAccurateAvx2(const double*, double*, double*, std::size_t) {
    throw Error("вычисление белого света с AVX2 не собрано для этого процессора");
}

}  // namespace diffraction::field
