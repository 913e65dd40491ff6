// Several white-light steps at once: at one screen point and one source the phase of step k is
// fl(R2·T_k) with the same R2 at every step, so the sine and cosine are computed accurately at
// the first step of a block and then carried from one wave number to the next by a rotation.
// The float sums of sines and cosines come out as the plain loops' bits; the argument stands in
// portable/white_light_portable.cpp. An implementation's stepsBlock (kernels/kernels.h) computes
// every step of a block for a range of groups, and returns false when a phase is not finite.
//
// Points are numbered as in the plain loops (X outer, Y inner) and held in groups of four, as in
// kernels/field_fast.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/field_fast.h"
#include "state/grid.h"

namespace diffraction::field {

// The most steps of one block.
inline constexpr int kMaxBlockSteps = 32;

// The rotation carried from block to block is kept for up to this many sources (IST's 60 that a
// teacher may place), on the grid of step 1 and any coarser one: 8 doubles a group of points and
// source, 19.4 MB for the setup's 30, 38.8 MB for 60. More sources start every block anew.
inline constexpr int kCarriedSources = 60;

// Every phase R2·T_k, and R2 times the step of the wave numbers, must lie within this for the
// accurate kernel; a group of points beyond it goes through fieldPoint at each step.
inline constexpr double kAccurateRange = 0x1p10;

// The accurate kernel's absolute error within kAccurateRange, in units of 2^-53.
inline constexpr double kAccurateError = 2;

// The most rotations from one accurate start that the argument covers: a run's 59 steps need
// at most 58.
inline constexpr int kMaxRotations = 58;

// What a block reads: the points and sources, the block's wave numbers, and where its
// intensities go (step k's of point p at intensity[k * stride + p]).
struct StepsJob : PointsAndSources {
    int steps = 0;
    double T[kMaxBlockSteps] = {};
    // The rotation's step of the wave number: T[1] − T[0], or T[0] − carriedT going on.
    double delta = 0;
    // The rotation from block to block: per group of four points and source (group g, source n
    // at carry[8 * (g * count + n)]), the four points' sines, then their cosines, at the block's
    // last step. Null: the block starts with the accurate kernel and leaves nothing.
    double* carry = nullptr;
    // Whether the block goes on from `carry`, which holds the values at the wave number carriedT,
    // `rotations` rotations from their accurate start; carriedTmax is the largest wave number
    // (or step) that every block since that start checked its points against.
    bool resume = false;
    double carriedT = 0, carriedTmax = 0;
    int rotations = 0;
    // Half-widths of the guard near float rounding midpoints, step by step (see the argument).
    double guard[kMaxBlockSteps] = {};
    float* intensity = nullptr;
    std::size_t stride = 0;
};

// True when the block suits the rotation: 1 to kMaxBlockSteps steps, 1 to 1000 sources, every
// wave number within [1/2, kAccurateRange] (with the phases within kAccurateRange, T_k >= 1/2
// keeps R2 <= 2^11, which the argument needs), each next one within [0.51, 1.96] times the one
// before, and their differences within 2^-50 of `delta`; going on from `carry`, carriedT counts
// as the wave number before the first, and the last step is at most kMaxRotations rotations
// from the accurate start. Fills `delta` and `guard`.
bool prepareSteps(StepsJob& job);

// The largest wave number of the block, or its step if that is larger, or carriedTmax going on:
// what the range of the accurate kernel is checked against. A group beyond it leaves nothing in
// `carry`, and stays beyond it in every block that goes on.
double largestWaveNumber(const StepsJob& job);

// Whether every phase of the points [p, p + 4), and R2 times the step of the wave numbers, lies
// within the accurate kernel's range (Tmax from largestWaveNumber); a group beyond it goes
// through stepsGroupWithLibrary. The same check for the kernels of every processor.
bool groupInRange(const StepsJob& job, std::size_t p, double Tmax);

// The group of four points at p step by step with fieldPoint: for points beyond the kernel's range.
bool stepsGroupWithLibrary(const StepsJob& job, std::size_t p, FieldTally& tally);

// Steps [k0, k1) of a block brought into COL and SCR plane 2 (k0 < k1): what an implementation's
// colourSteps (kernels/kernels.h) reads and writes.
struct ColourSteps {
    // As StepsJob's: step k's intensity of the grid's point (ix, iy) at
    // intensity[k * stride + ix * side + iy].
    const float* intensity = nullptr;
    std::size_t stride = 0;
    int side = 0, step = 1;  // the grid's points per side, and the drawing step between them
    int k0 = 0, k1 = 0;
    // What step k adds to COL: the weight Y_RAD and the row RAD(NRAD, 1..3).
    const double* weight = nullptr;
    const float (*rad)[3] = nullptr;
    // COL(0, 0, c) and SCR(0, 0, 2): the grid's point (ix, iy) at (ix + kGridRow * iy) * step.
    float* colour[3] = {};
    float* plane2 = nullptr;
};

// At the grid's points of columns [ix0, ix1) and rows [iy0, iy1), step k's
// COL(X, Y, c) = I * Y_RAD * RAD(NRAD, c) + COL(X, Y, c), each product and sum in double from left
// to right and stored single, as the plain loops make it: every implementation's for what its
// vectors leave.
void colourStepPlain(const ColourSteps& job, int k, int ix0, int ix1, int iy0, int iy1);
// There, plane 2 takes step k1 − 1's intensities; whether every colour sum there is finite.
bool planeTwoPlain(const ColourSteps& job, int ix0, int ix1, int iy0, int iy1);

// An implementation's vectors on tiles of four columns by four rows, at a drawing step of 1: the
// block holds its intensities column by column and COL holds rows, so a tile is turned over in
// registers. Both take the rows [iy0, iy1) (a multiple of four) of the columns [0, columns).
struct ColourTiles {
    void (*step)(const ColourSteps& job, int k, int iy0, int iy1, int columns);
    bool (*planeTwo)(const ColourSteps& job, int iy0, int iy1, int columns);
};

// colourSteps with those tiles, and point by point where they do not fit: the last columns and
// rows, and every point at a drawing step above 1, where the grid's points lie apart in COL's
// rows.
bool colourStepsInTiles(const ColourSteps& job, int iy0, int iy1, const ColourTiles& tiles);

}  // namespace diffraction::field
