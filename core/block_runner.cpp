#include "core/block_runner.h"

#include "state/error.h"

namespace diffraction::field {

bool startBlockElsewhere(BlockRunner& runner, const StepsJob& job, const Grid& grid,
                         piece::Chain chain) {
    if (job.carry || job.resume != (chain.goesOnFrom != 0))
        throw Error("блок белого света: продолжение без поворота");
    return runner.start(job, grid.groups, chain);
}

bool finishBlockElsewhere(BlockRunner& runner, const StepsJob& job, const Grid& grid,
                          ChunkResults& results, float* total) {
    FieldTally tally;
    const BlockRunner::Outcome outcome = runner.finish(tally);
    if (outcome == BlockRunner::Outcome::Unavailable) return false;
    results.reset(1);
    results.tallies[0] = tally;
    results.ok[0] = outcome == BlockRunner::Outcome::Done;
    if (results.ok[0]) addInPointOrder(job, 0, grid.points, total);
    return true;
}

}  // namespace diffraction::field
