#include "kernels/kernels.h"

namespace diffraction::field {

namespace portable {
extern const Kernels kernels;
}
#if DIFFRACTION_HAVE_AVX2
namespace avx2 {
extern const Kernels kernels;
}
namespace avx512 {
extern const Kernels kernels;
}
#endif

namespace {
const Kernels* const kBuilt[] = {
    &portable::kernels,
#if DIFFRACTION_HAVE_AVX2
    &avx2::kernels,
    &avx512::kernels,
#endif
};
}  // namespace

std::span<const Kernels* const> builtKernels() { return kBuilt; }

const Kernels* findKernels(std::string_view name) {
    for (const Kernels* k : kBuilt)
        if (name == k->name && k->supported()) return k;
    return nullptr;
}

std::string availableKernelNames() {
    std::string names;
    for (const Kernels* k : kBuilt)
        if (k->supported()) names += (names.empty() ? "" : ", ") + std::string(k->name);
    return names;
}

}  // namespace diffraction::field
