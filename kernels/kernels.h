// The implementations of the fast kernels, one table each, and the one this program runs: chosen
// once, from what the processor has or from DIFFRACTION_KERNELS. Every implementation computes
// the same bits (each proves it in its own folder); they differ only in speed. Adding one is a
// folder with its table and a row in kernels.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/field_fast.h"
#include "kernels/white_light_blocks.h"

namespace diffraction::field {

struct Kernels {
    const char* name;  // as DIFFRACTION_KERNELS names it: "portable", "avx2", "avx512"
    // Whether this processor runs it.
    bool (*supported)();
    // The field of groups of four points [firstGroup, endGroup) of `job` (kernels/field_fast.h).
    bool (*fieldBlock)(const FieldJob& job, std::size_t firstGroup, std::size_t endGroup,
                       FieldTally& tally, const KernelSeam* seam);
    // Every step of a white-light block for groups [firstGroup, endGroup)
    // (kernels/white_light_blocks.h).
    bool (*stepsBlock)(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                       FieldTally& tally, const KernelSeam* seam);
    // Steps [k0, k1) of a block into COL, and the last one into SCR plane 2, at the grid's rows
    // [iy0, iy1) (kernels/white_light_blocks.h); whether every colour sum there is finite.
    bool (*colourSteps)(const ColourSteps& job, int iy0, int iy1);
    // For tests: the field's sine and cosine kernel and the accurate one of the white-light
    // blocks on n arguments, n a multiple of 4.
    void (*sincos)(const double* x, double* s, double* c, std::size_t n);
    void (*sincosAccurate)(const double* x, double* s, double* c, std::size_t n);
};

// Every implementation built into this program, the portable one first, then from the slowest
// to the fastest.
std::span<const Kernels* const> builtKernels();

// The implementation of that name when it is built and this processor runs it, else null.
const Kernels* findKernels(std::string_view name);

// The names of the implementations this processor runs, "portable, avx2, …".
std::string availableKernelNames();

// The implementation `wanted` names, or the fastest this processor runs when it is null or
// empty. Raises an Error naming the available ones when it names one that is not built or that
// this processor lacks.
const Kernels& chooseKernels(const char* wanted);

// The program's implementation, chosen at the first call: chooseKernels(DIFFRACTION_KERNELS).
const Kernels& defaultKernels();

}  // namespace diffraction::field
