#include "core/diffraction.h"

#include "core/work_space.h"
#include "kernels/kernels.h"

namespace diffraction {

Diffraction::Diffraction(Controls& controls)
    : kernels(&field::defaultKernels()), C(controls), work_(std::make_unique<field::WorkSpace>()) {
    C.beforeHandler = [this] { settle(); };
}

Diffraction::~Diffraction() { C.beforeHandler = nullptr; }

field::FieldStats& Diffraction::fieldStats() { return work_->field.last; }
const field::FieldStats& Diffraction::fieldStats() const { return work_->field.last; }
field::WhiteLightStats& Diffraction::whiteLightStats() { return work_->white.stats; }

}  // namespace diffraction
