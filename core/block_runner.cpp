#include "core/block_runner.h"

#include <algorithm>

namespace diffraction::field {

bool runBlockElsewhere(BlockRunner& runner, const State& S, const Grid& grid, const StepsJob& job,
                       double* px, double* py, ChunkResults& results, float* total) {
    gatherPoints(S, grid, 0, 4 * grid.groups, px, py);
    FieldTally tally;
    const BlockRunner::Outcome outcome = runner.run(job, grid.groups, tally);
    if (outcome == BlockRunner::Outcome::Unavailable) return false;
    results.reset(1);
    results.tallies[0] = tally;
    results.ok[0] = outcome == BlockRunner::Outcome::Done;
    if (!results.ok[0]) return true;
    // In the order of the points, as the threads' chunks add them one after another.
    const int K = job.steps;
    for (int k0 = 0; k0 < K; k0 += 8) {
        const int k1 = std::min(K, k0 + 8);
        float sum[8];
        for (int k = k0; k < k1; ++k) sum[k - k0] = total[k];
        for (std::size_t p = 0; p < grid.points; ++p)
            for (int k = k0; k < k1; ++k) sum[k - k0] += job.intensity[k * job.stride + p];
        for (int k = k0; k < k1; ++k) total[k] = sum[k - k0];
    }
    return true;
}

}  // namespace diffraction::field
