// The rotation through the steps of a white-light block two points to a vector
// (portable/two_doubles.h), which every processor without AVX2 runs, and the block's preconditions.
// avx2/white_light_avx2.cpp does the same operations in the same order four points at a time,
// but with the rotation's products fused into the sums after them: its accurate kernel gives the
// same values bit for bit, its rotated values differ in their last bits and keep the same bound
// (below), and both give the plain loops' sums.
//
// Why the sums come out as the plain loops' bits (u = 2^-53; sizes are absolute).
//
// The accurate kernel, for |x| <= 2^10 (kAccurateRange). q is the integer nearest
// fl(x·fl(2/π)) (adding 1.5·2^52 rounds it), |q| <= 652 < 2^10, and x − q·π/2 is formed in three
// parts: P1 = π/2 cut to 40 bits, P2 the next 39 bits, P3 = fl(π/2 − P1 − P2). q·P1 and q·P2 are
// exact (at most 50 bits each). When q ≠ 0, |x| > 0.78, so x is a multiple of 2^-53, q·P1 one of
// 2^-39, and r1 = x − q·P1 is a multiple of 2^-53 below 1 in size: exact. r2 = fl(r1 − q·P2),
// and lo = fl(r1 − r2) − q·P2 is its rounding error exactly (Fast2Sum: |r1| >= |q·P2|, or else
// r1 − q·P2, a multiple of 2^-79 below 2^-28, is exact and lo = 0); lo' = fl(lo − fl(q·P3)).
// Then x − q·π/2 = r2 + lo' within 2^-105, |lo'| <= 2^-54 + 2^-69, and |r2| <= π/4·(1 + 2^-40).
// On r2, z = fl(r2²), the Taylor polynomials to r^17 (sine) and r^16 (cosine) by Horner's rule
// leave out less than 2^-63 and 2^-58.7 (alternating series of decreasing terms):
//   sine   r2 + (fl(r2·z)·Ps(z) + lo'):   lo'·(1 − cos r2) left out 0.15u, the relative errors of
//          z, r2·z, Ps and their product (4.5u of at most 0.082) 0.37u, the inner sum 0.08u, the
//          final sum 0.5u: 1.1u in all;
//   cosine 1 + (z·Pc(z) − lo'·r2):        z's error through Pc 0.31u, Pc's last sum 0.31u, its
//          product 0.02u, z·Pc 0.31u, the difference 0.31u, the final sum 0.5u, lo'·(sin r2 − r2)
//          and the truncation 0.06u: 1.8u.
// Swapping and negating for the quadrant is exact. So the kernel is within 2u (kAccurateError)
// of the true sine and cosine; the tests hold it against the long double functions.
//
// The phases. All steps of a block see the same R2 = sqrt(dx2 + dy2 + L2) (the plain loops'
// operations) and wave numbers T_k >= 1/2 whose ratios lie in [0.51, 1.96], so φ_k = fl(R2·T_k)
// and φ_{k+1} lie within a factor 2 of each other and Δ = φ_{k+1} − φ_k is exact (Sterbenz).
// With δ = T_1 − T_0, d = fl(R2·δ) and |T_{k+1} − T_k − δ| <= 2^-50 (checked by prepareSteps),
// e_k = fl(Δ − d) differs from Δ − d by at most u·|e_k|, and |Δ − d| <= R2·2^-50 + u·(|φ_k| +
// |φ_{k+1}| + |d|) < 2^-38 as R2 <= 2^11 and every phase is within 2^10.
//
// One step. (s, c) holds the previous sine and cosine with an error vector of length ε;
// (sd, cd) the kernel's sine and cosine of d, each within 2u. Rotating by them,
//   s1 = fl(fl(s·cd) + fl(c·sd)),  c1 = fl(fl(c·cd) − fl(s·sd)),
// turns the error vector without lengthening it (the rotation matrix has unit rows), adds
// |(Sβ + Cα, Cβ − Sα)| <= √2·2u = 2.83u for the errors α, β of sd and cd, and roundings of at
// most (√2 + 1)u = 2.42u (the products' errors are u·(|s·cd| + |c·sd|) and u·(|c·cd| + |s·sd|),
// whose vector has length at most √2·u; the sums' at most u). Then the first-order rotation by
// e_k, s = fl(s1 + fl(c1·e)), c = fl(c1 − fl(s1·e)), leaves out e²/2 < 2^-77 and adds one rounding
// of at most u to each component (length u). Each step adds less than 6.3u; the anchor starts
// at √2·2u. After j steps both lie within E_j = (3 + 6.5·j)·u of the true values, under 2^-44.4
// at j = 58. No step of a run needs a new anchor, and none of a block does.
//
// The AVX2 kernel fuses: s1 = fl(s·cd + fl(c·sd)), c1 = fl(c·cd − fl(s·sd)), s = fl(s1 + c1·e),
// c = fl(c1 − s1·e). That drops the roundings of s·cd, c·cd, c1·e and s1·e and keeps the others
// (the products' errors now u·|c·sd| and u·|s·sd|, a vector no longer than u), so each of its
// steps adds no more than the bound above, and E_j and all that follows hold for it too. Its
// rotated values differ from this kernel's in their last bits, its sums and intensities do not.
//
// From block to block. A block may go on from the values that the block before left at its last
// step (StepsJob::carry) instead of an accurate start. At the same point and source R2 is the
// same double (the same operations on the same inputs; the run checks the inputs), so the first
// step is one more rotation of the kind above: from φ = fl(R2·carriedT) by δ = T_0 − carriedT,
// which is exact (Sterbenz, as T_0/carriedT lies within [0.51, 1.96]) and meets the checks on the
// differences like any other; sd and cd are the accurate kernel's for this block's d. The bound
// counts rotations from the accurate start, not steps of a block: step k of a block that goes on
// from values j rotations old is j + 1 + k rotations from it and takes B_(j+1+k) as its guard,
// and prepareSteps goes on no further than kMaxRotations = 58 (a run's steps after its first),
// where E_58 < 2^-44.4. A group of points beyond the accurate range leaves no values; the range
// it is checked against only grows while blocks go on (carriedTmax), so no later block reads
// them. Either kernel may have left the values: both keep the bound.
//
// The guard. The plain loops store t' = float(fl(t + g)) with g the C library's value, which we
// allow 16 ulp of 1: E_g = 2^-48 (glibc promises less than 1 ulp). We form s = fl(t + k) with k
// the rotated value, so |(t + g) − (t + k)| <= E = E_j + E_g. With n sources every sum, and every
// value the guard forms, is smaller than 2^m where n + 1 <= 2^m, so its ulp is at most
// U = 2^(m − 53), and |fl(t + g) − s| <= E + U. With B >= E + 1.5U,
// fl(s − B) <= s − B + U/2 <= s − E − U <= fl(t + g), and likewise fl(s + B) >= fl(t + g); rounding
// to float is monotone, so when lo = fl(s − B) and hi = fl(s + B) round to the same float, t' is
// that float, and by induction from t = 0 every stored sum of the point is the plain loops'. A
// step where they may not is redone with std::sin and std::cos from the sums before it. We take
// B_j = 2·E + 1.5U (the `guard` of each step), which leaves a margin of E >= 35u: the tests add
// 2^-48 = 32u to every rotated value without changing a bit.
//
// The test on the bits (apartCells in two_doubles.h). As B >= 2E + 1.5U and E > 0, the
// inequalities above are strict: fl(t + g) lies strictly between lo = fl(s − B) and
// hi = fl(s + B). Read a double's bits as an integer X: for a double whose float is normal,
// rounding to float is rounding X to a multiple of 2^29 with ties to even (the low 29 bits are
// those float drops, a carry out of the fraction steps the exponent as the next float does, the
// sign bit stays), and the float's own double has the rounded pattern. So every double strictly
// inside the cell of patterns from c·2^29 − 2^28 to c·2^29 + 2^28 rounds to the float of pattern
// c·2^29, and only the cell's ends are ties. When (X_lo + 2^28) >> 29 = (X_hi + 2^28) >> 29, lo
// and hi lie in one cell [c·2^29 − 2^28, c·2^29 + 2^28), the doubles strictly between them strictly
// inside it (on one side of zero patterns are ordered as magnitudes; across it they differ in
// bit 63), and fl(t + g) is one of those: t' is the cell's float, whose double is X_hi + 2^28 with
// the low 29 bits cleared. Float's range needs no test: two doubles of one cell lie within a
// factor 1 + 2^-22 of each other, and lo, hi lie 2B − U >= 2U >= 2^-51 apart, so both exceed
// 2^-30, far above float's subnormals; every sum stays below 2^m <= 2^10, far below its largest.
// The test takes integer additions and an exclusive or, which run on every vector pipe, where
// the conversions to float ran on two.
//
// The AVX-512 kernel (avx512/white_light_avx512.cpp) is the AVX2 kernel lane by lane: each of
// its lanes reads the inputs the AVX2 lane of the same point reads and applies the same IEEE
// operations (additions, products, square roots and fused multiply-adds, each rounded once to
// nearest; integer additions, shifts and logic on the bits) in the same order, so it holds the
// same bits at every step. No operation mixes lanes, so which groups share a vector, and the
// vector's width, change nothing; where AVX2 blends by a lane's sign bit AVX-512 selects by a
// mask made from the same bit, and where AVX2 moves the guard's sign bits into a mask AVX-512
// tests the same bits into one. Its sums, intensities and carried values are the AVX2 kernel's,
// and everything above holds for it as it stands.
//
// The sign of a zero may differ from the library's; t + 0 and t − 0 are the same stored float.
#include <algorithm>
#include <cmath>

#include "kernels/accurate_constants.h"
#include "kernels/portable/guarded_sum.h"
#include "kernels/portable/two_doubles.h"
#include "kernels/white_light_blocks.h"

namespace diffraction::field::portable {

namespace {

using namespace accurate;

#define EACH _Pragma("GCC unroll 8") for (int j = 0; j < W; ++j)

// The accurate kernel on W vectors, step by step across them so that their chains overlap in
// the processor's queues.
template <int W>
inline void sincosAccurate(const TwoDoubles* x, TwoDoubles* s, TwoDoubles* c) {
    TwoDoubles t[W], r2[W], lo[W], z[W], ps[W], pc[W];
    EACH t[j] = x[j] * kTwoOverPi + kRoundMagic;
    EACH {
        const TwoDoubles q = t[j] - kRoundMagic;
        const TwoDoubles r1 = x[j] - q * kPio2Part1;
        const TwoDoubles w = q * kPio2Part2;
        r2[j] = r1 - w;
        lo[j] = ((r1 - r2[j]) - w) - q * kPio2Part3;
    }
    EACH z[j] = r2[j] * r2[j];
    EACH ps[j] = both(kS[7]);
    EACH pc[j] = both(kC[7]);
    for (int i = 6; i >= 0; --i) {
        EACH ps[j] = ps[j] * z[j] + kS[i];
        EACH pc[j] = pc[j] * z[j] + kC[i];
    }
    EACH {
        const TwoDoubles sr = r2[j] + ((r2[j] * z[j]) * ps[j] + lo[j]);
        const TwoDoubles cr = 1.0 + (z[j] * pc[j] - lo[j] * r2[j]);
        placeInQuadrant(t[j], sr, cr, s[j], c[j]);
    }
}

// Every step of W pairs of points (first points at[0..W)), source by source.
template <int W, bool Perturbed>
void pairsSteps(const StepsJob& job, const std::size_t* at, FieldTally& tally,
                const KernelSeam* seam) {
    const double perturbation = Perturbed ? seam->perturbation : 0;
    const bool guard = seam ? seam->guard : true;
    const int K = job.steps;
    TwoDoubles ts[kMaxBlockSteps][W], tc[kMaxBlockSteps][W];
    for (int k = 0; k < K; ++k) EACH ts[k][j] = tc[k][j] = both(0);
    TwoDoubles px[W], py[W];
    EACH px[j] = load2(job.px + at[j]), py[j] = load2(job.py + at[j]);
    for (int n = 0; n < job.count; ++n) {
        const double sx = job.sx[n];
        const double sy = job.sy[n];
        // Where the pair's rotated values stay from block to block.
        double* carry[W];
        EACH carry[j] =
            job.carry ? job.carry + 8 * (at[j] / 4 * job.count + n) + at[j] % 4 : nullptr;
        TwoDoubles R2[W], prev[W], d[W], s[W], c[W], sd[W], cd[W];
        EACH {
            const TwoDoubles ddy = sy - py[j];
            const TwoDoubles dy2 = ddy * ddy;
            const TwoDoubles ddx = sx - px[j];
            const TwoDoubles dx2 = ddx * ddx;
            R2[j] = sqrt2((dx2 + dy2) + job.L2);
            d[j] = R2[j] * job.delta;
        }
        // Going on, every step rotates; from an accurate start the first step has its values.
        // (The step's sums are written once, in the loop: as a function called from two places
        // the compilers kept them a call in WebAssembly, and every value they read then lived in
        // memory, not in registers, a fifth slower.)
        bool rotate = job.resume;
        if (job.resume) {
            EACH {
                prev[j] = R2[j] * job.carriedT;
                s[j] = load2(carry[j]);
                c[j] = load2(carry[j] + 4);
            }
            sincosAccurate<W>(d, sd, cd);
        } else {
            EACH prev[j] = R2[j] * job.T[0];
            sincosAccurate<W>(prev, s, c);
            if (K > 1) {
                sincosAccurate<W>(d, sd, cd);
            } else {
                EACH sd[j] = both(0), cd[j] = both(1);
            }
        }
        for (int k = 0; k < K; ++k, rotate = true) {
            if (rotate) {
                const double T = job.T[k];
                EACH {
                    const TwoDoubles phase = R2[j] * T;
                    const TwoDoubles e = (phase - prev[j]) - d[j];
                    prev[j] = phase;
                    const TwoDoubles s1 = s[j] * cd[j] + c[j] * sd[j];
                    const TwoDoubles c1 = c[j] * cd[j] - s[j] * sd[j];
                    s[j] = s1 + c1 * e;
                    c[j] = c1 - s1 * e;
                }
            }
            // Step k's sums from this step's values; prev holds its phase.
            EACH {
                TwoDoubles vs = s[j], vc = c[j];
                if constexpr (Perturbed) vs += perturbation, vc += perturbation;
                tally.recomputed +=
                    cellGuardedStep(ts[k][j], tc[k][j], vs, vc, prev[j], job.guard[k], guard);
            }
        }
        if (job.carry) EACH {
                store2(carry[j], s[j]);
                store2(carry[j] + 4, c[j]);
            }
    }
    for (int k = 0; k < K; ++k) EACH {
            const TwoDoubles intensity = ts[k][j] * ts[k][j] + tc[k][j] * tc[k][j];
            float* out = job.intensity + k * job.stride + at[j];
            out[0] = static_cast<float>(intensity[0]);
            out[1] = static_cast<float>(intensity[1]);
        }
}
#undef EACH

}  // namespace

namespace {

// Groups side by side in the rotation, two pairs of points each: four on processors, two in
// WebAssembly, whose engines keep fewer of the values in registers (there four were 20 % slower,
// on x86-64 10 % faster).
#if defined(__wasm__)
constexpr int kWidth = 2;
#else
constexpr int kWidth = 4;
#endif

template <bool Perturbed>
bool blocks(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup, FieldTally& tally,
            const KernelSeam* seam) {
    const double Tmax = largestWaveNumber(job);
    std::size_t tile[2 * kWidth];
    std::size_t held = 0;
    for (std::size_t g = firstGroup; g < endGroup; ++g) {
        if (!groupInRange(job, 4 * g, Tmax)) {
            if (!stepsGroupWithLibrary(job, 4 * g, tally)) return false;
            continue;
        }
        tile[held++] = 4 * g;
        tile[held++] = 4 * g + 2;
        if (held == 2 * kWidth) {
            pairsSteps<2 * kWidth, Perturbed>(job, tile, tally, seam);
            held = 0;
        }
    }
    for (std::size_t j = 0; j < held; ++j) pairsSteps<1, Perturbed>(job, tile + j, tally, seam);
    return true;
}

}  // namespace

bool stepsBlock(const StepsJob& shared, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam) {
    const StepsJob job = shared;  // a copy on this thread's stack, away from others' writes
    return seam && seam->perturbation != 0 ? blocks<true>(job, firstGroup, endGroup, tally, seam)
                                           : blocks<false>(job, firstGroup, endGroup, tally, seam);
}

void sincosAccurate(const double* x, double* s, double* c, std::size_t n) {
    onPairs<sincosAccurate<1>>(x, s, c, n);
}

}  // namespace diffraction::field::portable
