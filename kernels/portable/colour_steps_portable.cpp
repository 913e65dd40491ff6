// The colour sums of a block's steps, point by point.
#include "kernels/kernels.h"

namespace diffraction::field::portable {

bool colourSteps(const ColourSteps& job, int iy0, int iy1) {
    for (int k = job.k0; k < job.k1; ++k) colourStepPlain(job, k, 0, job.side, iy0, iy1);
    return planeTwoPlain(job, 0, job.side, iy0, iy1);
}

}  // namespace diffraction::field::portable
