// The white-light run's driver: what a run keeps from step to step (the frequencies of its steps
// stand in core/field_settings.h). The blocks it computes ahead are the kernels'
// (kernels/white_light_blocks.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/block_size.h"
#include "core/field_settings.h"
#include "kernels/white_light_blocks.h"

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
    bool begun = false;  // a step of the run has been taken
};

}  // namespace diffraction::field
