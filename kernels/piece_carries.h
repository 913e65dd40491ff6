// What a runner of pieces (one of the page's workers) keeps from block to block: the rotation
// each piece left, by its groups, so that the piece of the same groups in the next block of the
// chain goes on from it instead of starting accurately, as a block on the program's own threads
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernels/kernels.h"
#include "kernels/steps_job_header.h"

namespace diffraction::field::piece {

class Carries {
public:
    // Computes the piece in `job` (unpacked from its header, buffers set): groups
    // [first, first + groups) of block chain.block. It goes on from the rotation kept for the
    // same groups and sources from block chain.goesOnFrom when the job asks for it and one is
    // kept, else it starts accurately; its delta and guard are made here for the start it takes.
    // It keeps the rotation it leaves, for at most kCarriedSources sources. False when some phase
    // was not finite, or the job suits no start (nothing is kept then).
    bool compute(const Kernels& kernels, StepsJob& job, std::size_t first, std::size_t groups,
                 Chain chain, FieldTally& tally);

private:
    struct Kept {
        std::size_t first = 0, groups = 0;
        int count = 0;
        std::uint64_t block = 0;
        std::vector<double> carry;
    };
    std::vector<Kept> kept_;
};

}  // namespace diffraction::field::piece
