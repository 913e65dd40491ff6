// The page's pool of workers as the white-light blocks see it (the pool itself: web/workers.js).
#pragma once

#include "core/block_runner.h"

namespace diffraction::web {

// Hands a block's groups to the workers in pieces and awaits them; the browser goes on meanwhile
// (painting, queuing input) while the program's handlers still run only at its event points.
// Unavailable where the pool has no workers: none wanted, none allowed, or one has failed.
class Workers : public field::BlockRunner {
public:
    Outcome run(const field::StepsJob& job, std::size_t groups, field::FieldTally& tally) override;
};

}  // namespace diffraction::web
