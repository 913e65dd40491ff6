#include "core/block_engine.h"
#include "core/diffraction.h"

namespace diffraction {

void Diffraction::accumulateColours() { blocks().accumulateColours(); }

}  // namespace diffraction
