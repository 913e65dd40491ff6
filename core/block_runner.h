// A seam through which a white-light block's kernels may run outside the program's own threads
// (the page's workers). The program's side gathers the points, hands the prepared block over
// and sums the intensities in the order of the points itself, so the results are those of one
// thread whoever computed them.
#pragma once

#include <cstddef>

#include "core/work_space.h"
#include "kernels/white_light_blocks.h"

namespace diffraction::field {

class BlockRunner {
public:
    virtual ~BlockRunner() = default;
    enum class Outcome {
        Done,        // every group computed, every phase finite
        NotFinite,   // some phase was not finite, as a stepsBlock's false
        Unavailable  // nothing computed: the caller computes the block itself
    };
    // The portable kernel on groups [0, groups) of `job`, its intensities into job.intensity
    // and what it met into `tally`. The job always starts accurately (resume false, carry
    // null): a runner has none of the program's memory.
    virtual Outcome run(const StepsJob& job, std::size_t groups, FieldTally& tally) = 0;
};

// The block through `runner`, its points gathered into job.px and job.py: the sums of
// intensities in the order of the points into total[0, job.steps), and one result into
// `results`. False when the runner could not take it, with `results` and `total` untouched.
// `job` must start accurately (BlockRunner::run).
bool runBlockElsewhere(BlockRunner& runner, const StepsJob& job, const Grid& grid,
                       ChunkResults& results, float* total);

}  // namespace diffraction::field
