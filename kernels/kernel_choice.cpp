// The program's choice of an implementation, apart from the table so that a module without an
// environment (the page's workers) can use the table without reading one.
#include <cstdlib>
#include <string>

#include "kernels/kernels.h"
#include "state/error.h"

namespace diffraction::field {

const Kernels& chooseKernels(const char* wanted) {
    if (wanted && *wanted) {
        if (const Kernels* k = findKernels(wanted)) return *k;
        throw Error("DIFFRACTION_KERNELS=" + std::string(wanted) +
                    ": такой реализации вычислений нет на этом процессоре; есть: " +
                    availableKernelNames());
    }
    const Kernels* fastest = builtKernels()[0];
    for (const Kernels* k : builtKernels())
        if (k->supported()) fastest = k;
    return *fastest;
}

const Kernels& defaultKernels() {
    static const Kernels& chosen = chooseKernels(std::getenv("DIFFRACTION_KERNELS"));
    return chosen;
}

}  // namespace diffraction::field
