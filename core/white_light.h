// The white-light run's driver: the frequency text of a step, what a run keeps from step to step,
// and its counters. The blocks it computes ahead are the kernels' (kernels/white_light_blocks.h).
#pragma once

#include <cstdint>
#include <string>

#include "kernels/white_light_blocks.h"

namespace diffraction {

// F / 5 as the frequency field shows it during a white-light run: "90" ... "148".
std::string frequencyText(float F);

}  // namespace diffraction

namespace diffraction::field {

// What one white-light run keeps from step to step: which run it is, and how many steps the
// next block computes ahead (1: the next step is a single step).
struct RunAhead {
    RunAhead();  // a number no other run on this thread has had
    std::uint64_t id;
    int nextSteps = 1;
};

// Counts of the white-light steps on this thread, added up since it started; tests and
// benchmarks zero them before a run.
struct WhiteLightStats {
    std::int64_t blocks = 0;       // blocks computed
    std::int64_t stepsAhead = 0;   // steps taken from blocks
    std::int64_t stepsSingle = 0;  // single steps: CALC_FIELD and the colour sums
    std::int64_t evaluations = 0;  // points times sources times steps of the blocks
    std::int64_t recomputed = 0;   // steps of a sum redone with the C library
    std::int64_t libm = 0;         // point-steps beyond the kernel's range
};
WhiteLightStats& whiteLightStats();

}  // namespace diffraction::field
