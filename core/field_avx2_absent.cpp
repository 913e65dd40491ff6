// Processors other than x86-64 have no AVX2 blocks. avx2Supported() is false there, so
// CALC_FIELD never calls these; they exist so that every processor links the same program.
#include "core/field_fast.h"
#include "state/error.h"

namespace diffraction::field {

bool fieldBlockAvx2(const FieldJob&, std::size_t, std::size_t, FieldTally&, const KernelSeam*) {
    throw Error("вычисление поля с AVX2 не собрано для этого процессора");
}

void sincosAvx2(const double*, double*, double*, std::size_t) {
    throw Error("вычисление поля с AVX2 не собрано для этого процессора");
}

}  // namespace diffraction::field
