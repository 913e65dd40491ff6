// The portable blocks of the fast field computation, which every processor runs: the kernel two
// points to a vector (portable/two_doubles.h).
//
// Why the sums come out as the plain loops' bits. The argument of avx2/field_avx2.cpp, whose kernel
// uses fused multiply-adds, holds here with these steps, none of them fused:
//
// q is the integer nearest fl(fl(x·fl(2/π)) + 1.5·2^52) − 1.5·2^52; for |x| <= 2^20 the product's
// rounding and fl(2/π) move its rounding point by less than 2^-32, so |x − q·π/2| <= π/4·(1 +
// 2^-31) and |q| < 2^20. P1 is π/2 cut to 33 bits (its last two are zero), P2 = fl(π/2 − P1),
// |π/2 − P1 − P2| < 2^-87. q·P1 is exact (at most 51 bits); when q ≠ 0, |x| > 0.78, so x is a
// multiple of 2^-53, q·P1 one of 2^-30, and r1 = x − q·P1 is a multiple of 2^-53 below 1 in
// size: exact. r = fl(r1 − fl(q·P2)) rounds twice, by at most 2^-54 and 2^-67, and the rest of
// π/2 adds |q|·2^-87 < 2^-67: |r − (x − q·π/2)| < 2^-53.9 and |r| <= π/4·(1 + 2^-30). The Taylor
// polynomials to r^11 (sine) and r^12 (cosine) leave out less than 2^-37.06 and 2^-41.2, as
// there; evaluated without fused steps, each rounding is of a value below 1 in size, and all of
// them with the coefficients' add less than 2^-50. So the kernel's error is again below 2^-37
// (kKernelError), and the guard of field_avx2.cpp, kMidpointBound, covers it with the same
// margin: the tests add 2^-38 to every kernel value without changing a bit.
#include <algorithm>
#include <cmath>

#include "kernels/field_fast.h"
#include "kernels/portable/guarded_sum.h"
#include "kernels/portable/two_doubles.h"

namespace diffraction::field::portable {

namespace {

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Part1 = 0x1.921fb544p0;         // π/2 cut to 33 bits
constexpr double kPio2Part2 = 0x1.0b4611a626331p-34;  // fl(π/2 − part 1)
constexpr double kRoundMagic = 0x1.8p52;              // adding it rounds to an integer

// 1/n!, each correctly rounded (one division of exact integers).
constexpr double kS3 = -1.0 / 6, kS5 = 1.0 / 120, kS7 = -1.0 / 5040, kS9 = 1.0 / 362880,
                 kS11 = -1.0 / 39916800;
constexpr double kC2 = -1.0 / 2, kC4 = 1.0 / 24, kC6 = -1.0 / 720, kC8 = 1.0 / 40320,
                 kC10 = -1.0 / 3628800, kC12 = 1.0 / 479001600;

#define EACH _Pragma("GCC unroll 8") for (int k = 0; k < W; ++k)

// Sine and cosine of W vectors at once, step by step across the W so that their long chains
// overlap in the processor's queues.
template <int W>
inline void sincos(const TwoDoubles* x, TwoDoubles* s, TwoDoubles* c) {
    TwoDoubles t[W], r[W], z[W], z2[W], ps[W], pc[W];
    EACH t[k] = x[k] * kTwoOverPi + kRoundMagic;
    EACH {
        const TwoDoubles q = t[k] - kRoundMagic;
        r[k] = (x[k] - q * kPio2Part1) - q * kPio2Part2;
    }
    EACH z[k] = r[k] * r[k];
    EACH z2[k] = z[k] * z[k];
    // Estrin's scheme: sine   r + r z (S3 + S5 z + z^2 (S7 + S9 z + z^2 S11)),
    //                  cosine 1 + z (C2 + C4 z + z^2 (C6 + C8 z + z^2 (C10 + C12 z))).
    EACH ps[k] = (kS11 * z2[k] + (kS9 * z[k] + kS7)) * z2[k] + (kS5 * z[k] + kS3);
    EACH ps[k] = (r[k] * z[k]) * ps[k] + r[k];
    EACH pc[k] = ((kC12 * z[k] + kC10) * z2[k] + (kC8 * z[k] + kC6)) * z2[k] + (kC4 * z[k] + kC2);
    EACH pc[k] = pc[k] * z[k] + 1.0;
    EACH placeInQuadrant(t[k], ps[k], pc[k], s[k], c[k]);
}

// True when every phase of the two points lies within the kernel's range: each distance is at
// most the one to the far corner of the sources' extent, and rounding is monotone. A point that
// is not finite fails the test too (both operands of the max are NaN), and so does every point
// when a source is not finite, as the extent is then NaN (FieldJob).
inline bool phasesInRange(const FieldJob& job, TwoDoubles px, TwoDoubles py) {
    const TwoDoubles dx = max2(abs2(px - job.sxMin), abs2(job.sxMax - px));
    const TwoDoubles dy = max2(abs2(py - job.syMin), abs2(job.syMax - py));
    const TwoDoubles phase = sqrt2((dx * dx + dy * dy) + job.L2) * std::abs(job.T);
    return !anyLane(!(phase <= kKernelRange));
}

// One source's step for W pairs of points, their coordinates in px, py and sums in ts, tc.
template <int W, bool Perturbed>
inline void sourceStep(const FieldJob& job, const KernelSeam& seam, int n, const TwoDoubles* px,
                       const TwoDoubles* py, TwoDoubles* ts, TwoDoubles* tc, FieldTally& tally) {
    const double sx = job.sx[n];
    const double sy = job.sy[n];
    TwoDoubles phase[W], s[W], c[W];
    EACH {
        const TwoDoubles ddy = sy - py[k];
        const TwoDoubles dy2 = ddy * ddy;
        const TwoDoubles ddx = sx - px[k];
        const TwoDoubles dx2 = ddx * ddx;
        phase[k] = sqrt2((dx2 + dy2) + job.L2) * job.T;
    }
    sincos<W>(phase, s, c);
    EACH {
        if constexpr (Perturbed) {
            s[k] += seam.perturbation;
            c[k] += seam.perturbation;
        }
        tally.recomputed +=
            guardedStep(ts[k], tc[k], s[k], c[k], phase[k], kMidpointBound, seam.guard);
    }
}
#undef EACH

// Pairs of points are taken a tile at a time, source by source across the tile, 16 pairs at once
// (faster than 4 or 8 both on x86-64 and in WebAssembly): their steps are independent, and
// written side by side their long chains overlap.
constexpr std::size_t kTile = 32;
constexpr int kWidth = 16;

template <bool Perturbed>
bool blocks(const FieldJob& job, const KernelSeam& seam, std::size_t first, std::size_t end,
            FieldTally& tally) {
    TwoDoubles px[kTile], py[kTile], ts[kTile], tc[kTile];
    std::size_t at[kTile];  // the first point of each pair of the tile within the kernel's range
    for (std::size_t p0 = first; p0 < end; p0 += 2 * kTile) {
        std::size_t pairs = 0;
        for (std::size_t p = p0; p < end && p < p0 + 2 * kTile; p += 2) {
            // The last point of an odd range fills both lanes; only the first is stored.
            const std::size_t q = p + 1 < end ? p + 1 : p;
            const TwoDoubles x{job.px[p], job.px[q]}, y{job.py[p], job.py[q]};
            if (!phasesInRange(job, x, y)) {
                if (!fieldPointsWithLibrary(job, p, q + 1, tally)) return false;
                continue;
            }
            px[pairs] = x;
            py[pairs] = y;
            ts[pairs] = tc[pairs] = both(0);
            at[pairs++] = p;
        }
        for (int n = 0; n < job.count; ++n) {
            std::size_t j = 0;
            for (; j + kWidth <= pairs; j += kWidth)
                sourceStep<kWidth, Perturbed>(job, seam, n, px + j, py + j, ts + j, tc + j, tally);
            for (; j + 4 <= pairs; j += 4)
                sourceStep<4, Perturbed>(job, seam, n, px + j, py + j, ts + j, tc + j, tally);
            for (; j < pairs; ++j)
                sourceStep<1, Perturbed>(job, seam, n, px + j, py + j, ts + j, tc + j, tally);
        }
        for (std::size_t j = 0; j < pairs; ++j) {
            const TwoDoubles intensity = ts[j] * ts[j] + tc[j] * tc[j];
            job.intensity[at[j]] = static_cast<float>(intensity[0]);
            if (at[j] + 1 < end) job.intensity[at[j] + 1] = static_cast<float>(intensity[1]);
        }
    }
    return true;
}

}  // namespace

bool fieldBlock(const FieldJob& shared, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam) {
    const FieldJob job = shared;  // a copy on this thread's stack, away from others' writes
    const std::size_t first = 4 * firstGroup;
    const std::size_t end = std::min(4 * endGroup, job.points);
    const KernelSeam none;
    const KernelSeam& s = seam ? *seam : none;
    return s.perturbation != 0 ? blocks<true>(job, s, first, end, tally)
                               : blocks<false>(job, s, first, end, tally);
}

void sincos(const double* x, double* s, double* c, std::size_t n) {
    onPairs<sincos<1>>(x, s, c, n);
}

}  // namespace diffraction::field::portable
