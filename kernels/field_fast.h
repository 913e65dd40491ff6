// The fast field computation behind CALC_FIELD: the sampled screen points and the sources in
// contiguous buffers, the sums of several points at once, the same bits as the step-by-step
// loops.
//
// Points are numbered in the order the plain loops visit them (X outer, Y inner). A block
// function (an implementation's fieldBlock, kernels/kernels.h) computes the intensities of a range
// of groups of four points; it returns false when a phase is not finite, and the caller then
// replays the plain loops, which raise the error where it occurs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace diffraction::field {

// The points and sources that the field's and the white-light blocks read. Point arrays hold a
// whole number of groups of four (the last point repeated); source arrays hold `count` entries.
struct PointsAndSources {
    const double* px = nullptr;  // SCR(X, Y, 1) of each point
    const double* py = nullptr;  // SCR(X, Y, 3)
    std::size_t points = 0;      // real points; the rest of the last group is padding
    const double* sx = nullptr;  // IST(n, 1), n = 1..count
    const double* sy = nullptr;  // IST(n, 2)
    int count = 0;
    // The sources' extent; NaN in all four when a coordinate is not finite, so that every point
    // fails the range tests: a max instruction returns its second operand when only one is NaN,
    // so a NaN bound beside finite ones could pass.
    double sxMin = 0, sxMax = 0, syMin = 0, syMax = 0;
    double L2 = 0;  // the height squared, as a double
};

// Everything a field block needs, read-only except `intensity`.
struct FieldJob : PointsAndSources {
    double T = 0;                // the wave number
    float* intensity = nullptr;  // out: SCR(X, Y, 2) of each point
};

// For tests: a value added to every sine and cosine of the vector kernel, and the guard near
// float rounding midpoints switched off. The program passes none.
struct KernelSeam {
    double perturbation = 0;
    bool guard = true;
};

// What blocks met besides the plain work, for the benchmarks and tests.
struct FieldTally {
    std::int64_t recomputed = 0;  // steps of a point redone with the C library near a midpoint
    std::int64_t libm = 0;        // points computed by fieldPoint throughout
};

// Counts of the last CALC_FIELD that took the fast computation.
struct FieldStats {
    std::int64_t evaluations = 0;  // points times sources
    std::int64_t recomputed = 0;
    std::int64_t libm = 0;
    int threads = 0;
    bool replayed = false;          // a phase was not finite: the plain loops ran instead
    const char* kernels = nullptr;  // the name of the implementation that ran (kernels/kernels.h)
};

// One point with the C library's sqrt, sin and cos, exactly as the plain loops compute it.
struct PointResult {
    float intensity = 0;
    float totSin = 0, totCos = 0;
    double R2 = 0;       // the distance to the last source
    bool finite = true;  // false: some phase was not finite, the other fields are meaningless
};
PointResult fieldPoint(const FieldJob& job, std::size_t p);

// Points [first, end) with fieldPoint.
bool fieldPointsWithLibrary(const FieldJob& job, std::size_t first, std::size_t end,
                            FieldTally& tally);

// The kernel's range: beyond it, and for a phase that is not finite, std::sin and std::cos.
inline constexpr double kKernelRange = 0x1p20;

// The distance from a float rounding midpoint within which a step of a sum is redone with the C
// library's sin and cos; the argument for its size stands in field_avx2.cpp.
inline constexpr double kMidpointBound = 0x1p-36;

// The kernels' absolute error for |x| <= kKernelRange, as proven in avx2/field_avx2.cpp and
// portable/field_portable.cpp.
inline constexpr double kKernelError = 0x1p-37;

}  // namespace diffraction::field
