// The colour sums of a block's steps: AVX2's, which load and store four points of a row at a time.
#include "kernels/kernels.h"

namespace diffraction::field {

namespace avx2 {
bool colourSteps(const ColourSteps& job, int iy0, int iy1);
}

namespace avx512 {
bool colourSteps(const ColourSteps& job, int iy0, int iy1) {
    return avx2::colourSteps(job, iy0, iy1);
}
}  // namespace avx512

}  // namespace diffraction::field
