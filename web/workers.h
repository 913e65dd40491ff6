// The page's pool of workers as the white-light blocks see it (the pool itself: web/workers.js).
#pragma once

#include "core/block_runner.h"
#include "kernels/steps_job_header.h"

namespace diffraction::web {

// Hands a block's groups to the workers in pieces; finish awaits them, and the browser goes on
// meanwhile (painting, queuing input) while the program's handlers still run only at its event
// points. Unavailable where the pool has no workers: none wanted, none allowed, or one has
// failed.
class Workers : public field::BlockRunner {
public:
    bool start(const field::StepsJob& job, std::size_t groups, field::piece::Chain chain) override;
    Outcome finish(field::FieldTally& tally) override;
    void abandon() override;

private:
    // The block in flight's numbers, and on its way back its tally.
    double header_[field::piece::kSize] = {};
};

}  // namespace diffraction::web
