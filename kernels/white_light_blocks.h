// Several white-light steps at once: at one screen point and one source the phase of step k is
// fl(R2·T_k) with the same R2 at every step, so the sine and cosine are computed accurately at
// the first step of a block and then carried from one wave number to the next by a rotation.
// The float sums of sines and cosines come out as the plain loops' bits; the argument stands in
// white_light_portable.cpp.
//
// Points are numbered as in the plain loops (X outer, Y inner) and held in groups of four, as in
// kernels/field_fast.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/field_fast.h"

namespace diffraction::field {

// The most steps of one block.
inline constexpr int kMaxBlockSteps = 32;

// Every phase R2·T_k, and R2 times the step of the wave numbers, must lie within this for the
// accurate kernel; a group of points beyond it goes through fieldPoint at each step.
inline constexpr double kAccurateRange = 0x1p10;

// The accurate kernel's absolute error within kAccurateRange, in units of 2^-53.
inline constexpr double kAccurateError = 2;

// What a block reads: the points and sources as in FieldJob, the block's wave numbers, and
// where its intensities go (step k's of point p at intensity[k * stride + p]).
struct StepsJob {
    const double* px = nullptr;
    const double* py = nullptr;
    std::size_t points = 0;
    const double* sx = nullptr;
    const double* sy = nullptr;
    int count = 0;
    double sxMin = 0, sxMax = 0, syMin = 0, syMax = 0;
    double L2 = 0;
    int steps = 0;
    double T[kMaxBlockSteps] = {};
    double delta = 0;  // T[1] − T[0]: the rotation's step of the wave number
    // Half-widths of the guard near float rounding midpoints, step by step (see the argument).
    double guard[kMaxBlockSteps] = {};
    float* intensity = nullptr;
    std::size_t stride = 0;
};

// True when the block suits the rotation: 1 to kMaxBlockSteps steps, 1 to 1000 sources, every
// wave number within [1/2, kAccurateRange] (with the phases within kAccurateRange, T_k >= 1/2
// keeps R2 <= 2^11, which the argument needs), each next one within [0.51, 1.96] times the one
// before, and their differences within 2^-50 of `delta`. Fills `delta` and `guard`.
bool prepareSteps(StepsJob& job);

// Groups [firstGroup, endGroup) for every step of the block. False when a phase is not finite.
bool stepsBlockPortable(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                        FieldTally& tally, const KernelSeam* seam);
bool stepsBlockAvx2(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                    FieldTally& tally, const KernelSeam* seam);

// The largest wave number of the block, or its step if that is larger: what the range of the
// accurate kernel is checked against.
double largestWaveNumber(const StepsJob& job);

// Whether every phase of the points [p, p + 4), and R2 times the step of the wave numbers, lies
// within the accurate kernel's range (Tmax from largestWaveNumber); a group beyond it goes
// through stepsGroupWithLibrary. The same check for the kernels of every processor.
bool groupInRange(const StepsJob& job, std::size_t p, double Tmax);

// The group of four points at p step by step with fieldPoint: for points beyond the kernel's range.
bool stepsGroupWithLibrary(const StepsJob& job, std::size_t p, FieldTally& tally);

// For tests: the accurate kernel on n arguments, |x| <= kAccurateRange (for the AVX2 one, n a
// multiple of 4 and avx2Supported()).
void sincosAccuratePortable(const double* x, double* s, double* c, std::size_t n);
void sincosAccurateAvx2(const double* x, double* s, double* c, std::size_t n);

}  // namespace diffraction::field
