#include "core/block_engine.h"
#include "core/diffraction.h"
#include "core/work_space.h"

namespace diffraction {

void Diffraction::settle() {
    ++work_->white.settles;
    work_->white.block.touched = true;
    blocks().applySteps();
}

}  // namespace diffraction
