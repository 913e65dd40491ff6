// A seam through which a white-light block's kernels may run outside the program's own threads
// (the page's workers). The program's side gathers the points, hands the prepared block over
// and sums the intensities in the order of the points itself, so the results are those of one
// thread whoever computed them.
#pragma once

#include <cstddef>

#include "core/work_space.h"
#include "kernels/steps_job_header.h"
#include "kernels/white_light_blocks.h"

namespace diffraction::field {

class BlockRunner {
public:
    virtual ~BlockRunner() = default;
    enum class Outcome {
        Done,        // every group computed, every phase finite
        NotFinite,   // some phase was not finite, as a stepsBlock's false
        Unavailable  // nothing usable computed: the caller computes the block itself
    };
    // Starts the white-light kernel on groups [0, groups) of `job` and returns at once: false when
    // it cannot take the block (nothing started). A runner has none of the program's memory
    // (carry null): a job that goes on (resume) goes on from the rotation the runner's pieces
    // of block chain.goesOnFrom left, where it kept it, and starts accurately elsewhere (see
    // piece::Chain). Until finish or abandon, the caller changes nothing the job points to, and
    // reads nothing of job.intensity.
    virtual bool start(const StepsJob& job, std::size_t groups, piece::Chain chain) = 0;
    // Awaits the block started: its intensities in job.intensity and what it met in `tally`.
    virtual Outcome finish(FieldTally& tally) = 0;
    // Drops the block started: nothing more of it is written, and finish is not called.
    virtual void abandon() = 0;
};

// Starts the block through `runner` (BlockRunner::start), its points gathered into job.px and
// job.py; then finishBlockElsewhere awaits it: the sums of intensities in the order of the
// points into total[0, job.steps), and one result into `results`. False when the runner could
// not compute it, with `results` and `total` untouched.
bool startBlockElsewhere(BlockRunner& runner, const StepsJob& job, const Grid& grid,
                         piece::Chain chain);
bool finishBlockElsewhere(BlockRunner& runner, const StepsJob& job, const Grid& grid,
                          ChunkResults& results, float* total);

}  // namespace diffraction::field
