// The white-light block engine: blocks of steps computed ahead (kernels/white_light_blocks.h),
// on the program's own threads or through a runner, their steps taken into the scalars as the
// plain loops leave them, and SCR plane 2 and COL brought up to the steps taken. It works on the
// state and the work space it is given; the run (core/white_light.cpp) says when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/work_space.h"
#include "kernels/kernels.h"
#include "kernels/steps_job_header.h"
#include "state/state.h"

namespace diffraction::field {

class BlockRunner;

// Where a block's kernels run: an implementation on the program's threads, with the tests' seam,
// or a runner elsewhere when one is set and takes the block.
struct BlockKernels {
    const Kernels& kernels;
    const KernelSeam* seam = nullptr;
    BlockRunner* runner = nullptr;
};

class BlockEngine {
public:
    // `kernels` bring the steps taken into COL.
    BlockEngine(State& S, WhiteLightWork& w, const Kernels& kernels)
        : S(S), w(w), kernels(kernels) {}

    // Whether the next block of the run `owner` can go on from the rotation the block before
    // left: that block belongs to this run, all its steps were taken, and it read what the next
    // one reads.
    bool canGoOn(std::uint64_t owner);
    // Computes the block of up to `wanted` steps from the present one, for the run `owner`.
    // False, with the block owned by nobody, when it cannot be made.
    bool compute(int wanted, std::uint64_t owner, const BlockKernels& with);
    // Through the runner only: the block of up to `wanted` steps from the step after the present
    // one, computed while this thread runs `step` (the present one, a single step), which runs
    // once whatever happens. False, with the block owned by nobody, when the runner did not take
    // it or could not compute it: the next step then computes its block as usual.
    bool computeNextWhile(int wanted, std::uint64_t owner, const BlockKernels& with,
                          const std::function<void()>& step);
    // The held block's next step, as CALC_FIELD and the colour sums leave the scalars; its
    // intensities wait for applySteps.
    void takeStep();
    // SCR plane 2 and COL as the plain loops leave them after the steps taken.
    void applySteps();
    // One single step's additions into COL, from SCR plane 2 as CALC_FIELD left it.
    void accumulateColours();

private:
    // The wave numbers of the next `wanted` steps from the present one, or from the one after
    // it; how many there are.
    int planSteps(int wanted, double* T, bool fromNext) const;
    // The block's job: its steps, the sources, the points' buffers and where it goes on from.
    bool prepare(int wanted, std::uint64_t owner, StepsJob& job, const Grid& grid,
                 bool fromNext = false);
    // Its kernels, through the runner or on the team; the sums of intensities into total.
    // `elsewhere` says whether the runner took it.
    bool run(StepsJob& job, const Grid& grid, const BlockKernels& with, float* total,
             bool& elsewhere);
    // What the block leaves for its steps: the last point's counters, the sums, its inputs, the
    // rotation it carries, and the counts.
    // `elsewhere`: the block's number in the runner's chain when the runner computed it, else 0.
    void record(const StepsJob& job, const Grid& grid, const float* total, std::uint64_t owner,
                const char* kernels, std::uint64_t elsewhere);

    // Turns `fresh`, a block as prepare made it, into the runner's job and starts it there, its
    // intensities into the spare buffer: going on from the rotation the runner's pieces of the
    // block before left when that block was the runner's and the run may go on from it.
    // Whether the runner took it.
    bool startOnRunner(BlockRunner& runner, StepsJob& fresh, const Grid& grid);

    State& S;
    WhiteLightWork& w;
    const Kernels& kernels;
    // The block before's number in the runner's chain when prepare found that the runner's job
    // may go on from it (0: not), for startOnRunner; the rest it reads from the block, which
    // prepare leaves as it was.
    std::uint64_t runnersBefore_ = 0;
};

}  // namespace diffraction::field
