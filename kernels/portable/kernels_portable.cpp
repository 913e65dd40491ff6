// The portable implementation's table: two points to a vector, which every processor runs.
#include "kernels/kernels.h"

namespace diffraction::field::portable {

bool fieldBlock(const FieldJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
bool stepsBlock(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
void sincos(const double* x, double* s, double* c, std::size_t n);
void sincosAccurate(const double* x, double* s, double* c, std::size_t n);

namespace {
bool supported() { return true; }
}  // namespace

extern const Kernels kernels{"portable", supported, fieldBlock, stepsBlock, sincos, sincosAccurate};

}  // namespace diffraction::field::portable
