// The white-light run's driver: the frequency text of a step, what a run keeps from step to step,
// and its counters. The blocks it computes ahead are the kernels' (kernels/white_light_blocks.h).
#pragma once

#include <cstdint>
#include <string>

#include "kernels/white_light_blocks.h"

namespace diffraction {

// The frequencies of a white-light run: kFirstFrequency, then each the one before plus 5, stored
// single, while at most kLastFrequency.
inline constexpr float kFirstFrequency = 450;
inline constexpr float kLastFrequency = 740;
float nextFrequency(float F);

// F / 5 as the frequency field shows it during a white-light run: "90" ... "148".
std::string frequencyText(float F);

}  // namespace diffraction

namespace diffraction::field {

// What one white-light run keeps from step to step: which run it is, how many steps the next
// block computes ahead (1: the next step is a single step, as CALC_FIELD computes it), and how
// long the last single step and the last block took.
struct RunAhead {
    std::uint64_t id = 0;
    int nextSteps = 1;
    double singleSeconds = 0;
    // The steps and time of the last block since the last single step, and of the last one of
    // another size before it.
    int blockSteps = 0, otherSteps = 0;
    double blockSeconds = 0, otherSeconds = 0;
};

// Counts of a program's white-light steps since they were last cleared.
struct WhiteLightStats {
    std::int64_t blocks = 0;         // blocks computed
    std::int64_t avx2Blocks = 0;     // of them, by the AVX2 kernel
    std::int64_t resumedBlocks = 0;  // of them, going on from the rotation of the block before
    std::int64_t stepsAhead = 0;     // steps taken from blocks
    std::int64_t stepsSingle = 0;    // single steps: CALC_FIELD and the colour sums
    std::int64_t evaluations = 0;    // points times sources times steps of the blocks
    std::int64_t recomputed = 0;     // steps of a sum redone with the C library
    std::int64_t libm = 0;           // point-steps beyond the kernel's range
    double longestBlockSeconds = 0;  // the longest time a block took
};

}  // namespace diffraction::field
