// The portable implementation's table: two points to a vector, which every processor runs.
#include "kernels/kernels.h"

namespace diffraction::field::portable {

#include "kernels/implementation.h"

namespace {
bool supported() { return true; }
}  // namespace

extern const Kernels kernels{"portable",  supported, fieldBlock,    stepsBlock,
                             colourSteps, sincos,    sincosAccurate};

}  // namespace diffraction::field::portable
