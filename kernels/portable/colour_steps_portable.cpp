// The colour sums of a block's steps in tiles (kernels/white_light_blocks.h), two points of a row
// to a vector. Each lane makes the plain loops' operations on one point, in double and in the
// same order (nothing is fused under -ffp-contract=off), so every sum has their bits.
#include <cstring>

#include "kernels/kernels.h"
#include "kernels/portable/two_doubles.h"

namespace diffraction::field::portable {

namespace {

using FourFloats = float __attribute__((vector_size(16)));
using TwoFloats = float __attribute__((vector_size(8)));

inline FourFloats load4(const float* p) {
    FourFloats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline TwoDoubles widen(TwoFloats v) { return __builtin_convertvector(v, TwoDoubles); }

// Two points of a row: COL = I * weight * rad + COL, stored single.
inline void addPair(TwoFloats intensity, double weight, const double (&rad)[3],
                    float* const (&colour)[3], std::ptrdiff_t at) {
    const TwoDoubles scaled = widen(intensity) * weight;
    for (int c = 0; c < 3; ++c) {
        TwoFloats sum;
        std::memcpy(&sum, colour[c] + at, sizeof sum);
        sum = __builtin_convertvector(scaled * rad[c] + widen(sum), TwoFloats);
        std::memcpy(colour[c] + at, &sum, sizeof sum);
    }
}

// The four rows [iy, iy + 4) of the four columns [ix, ix + 4) of one step's intensities.
inline void tile(const float* in, int side, int ix, int iy, FourFloats (&row)[4]) {
    FourFloats a = load4(in + ix * side + iy), b = load4(in + (ix + 1) * side + iy);
    FourFloats c = load4(in + (ix + 2) * side + iy), d = load4(in + (ix + 3) * side + iy);
    const FourFloats ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const FourFloats ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const FourFloats cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const FourFloats cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    row[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    row[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    row[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    row[3] = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

void colourStep(const ColourSteps& job, int k, int iy0, int iy1, int columns) {
    const float* in = job.intensity + k * job.stride;
    const double weight = job.weight[k];
    const double rad[3] = {job.rad[k][0], job.rad[k][1], job.rad[k][2]};
    for (int iy = iy0; iy < iy1; iy += 4)
        for (int ix = 0; ix < columns; ix += 4) {
            FourFloats row[4];
            tile(in, job.side, ix, iy, row);
            for (int t = 0; t < 4; ++t) {
                const std::ptrdiff_t at = ix + kGridRow * (iy + t);
                addPair(__builtin_shufflevector(row[t], row[t], 0, 1), weight, rad, job.colour, at);
                addPair(__builtin_shufflevector(row[t], row[t], 2, 3), weight, rad, job.colour,
                        at + 2);
            }
        }
}

// Plane 2 takes the last step's tiles; whether the colour sums there are finite.
bool planeTwo(const ColourSteps& job, int iy0, int iy1, int columns) {
    using FourBits = std::uint32_t __attribute__((vector_size(16)));
    const float* last = job.intensity + (job.k1 - 1) * job.stride;
    FourBits finite = {~0u, ~0u, ~0u, ~0u};
    for (int iy = iy0; iy < iy1; iy += 4)
        for (int ix = 0; ix < columns; ix += 4) {
            FourFloats row[4];
            tile(last, job.side, ix, iy, row);
            for (int t = 0; t < 4; ++t) {
                const std::ptrdiff_t at = ix + kGridRow * (iy + t);
                std::memcpy(job.plane2 + at, &row[t], sizeof row[t]);
                for (const float* c : job.colour) {
                    // Finite: the exponent's bits are not all ones.
                    const FourBits bits = (FourBits)load4(c + at) & 0x7f800000u;
                    finite &= (FourBits)(bits != 0x7f800000u);
                }
            }
        }
    return (finite[0] & finite[1] & finite[2] & finite[3]) != 0;
}

}  // namespace

bool colourSteps(const ColourSteps& job, int iy0, int iy1) {
    return colourStepsInTiles(job, iy0, iy1, {colourStep, planeTwo});
}

}  // namespace diffraction::field::portable
