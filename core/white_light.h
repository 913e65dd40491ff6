// The white-light run's driver: the frequency text of a step, what a run keeps from step to step,
// and its counters. The blocks it computes ahead are the kernels' (kernels/white_light_blocks.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/block_size.h"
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
// block computes ahead (1: the next step is a single step, as CALC_FIELD computes it), and the
// times it measured.
struct RunAhead {
    std::uint64_t id = 0;
    int nextSteps = 1;
    BlockTimes times;
    // The work space's count of settles when the colour sums were last found finite (0: never;
    // the count starts at 1 with the run's own settle): while it stands, nothing from outside the
    // run has changed them since, and steps that pass stepCannotRaise keep them finite.
    std::uint64_t finiteAt = 0;
};

}  // namespace diffraction::field
