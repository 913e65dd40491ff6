// The AVX2 and FMA blocks of the fast field computation. This file alone is compiled for that
// target; the table (kernels_avx2.cpp) offers it only where the processor has both.
//
// Why the sums come out as the plain loops' bits.
//
// The kernel writes x = q·π/2 + r, with q the integer nearest x·fl(2/π) (one FMA with 1.5·2^52;
// |q| < 2^20 for |x| <= 2^20) and r = fl(fl(x − q·P1) − q·P2) by two FMAs, P1 = fl(π/2),
// P2 = fl(π/2 − P1). x − q·P1 is exact: when q ≠ 0, |x| > 0.78, so x is a multiple of 2^-53,
// q·P1 one of 2^-52, and their difference is below 1 in size, which fits 53 bits. The second FMA
// rounds once, by at most 2^-54 as |r| < 1, and the rest of π/2, |π/2 − P1 − P2| < 2^-109, adds
// |q|·2^-109 < 2^-89; fl(2/π) moves q's rounding point by less than 2^-33, so |r| <= π/4·(1 +
// 2^-30). The Taylor polynomials to r^11 (sine) and r^12 (cosine) are alternating series of
// decreasing terms, so their remainders lie below the first term left out: (π/4)^13/13! <
// 2^-37.06 and (π/4)^14/14! < 2^-41.2. The roundings of the coefficients and of the evaluation
// add less than 2^-51, and the error of r passes through with a factor of at most 1. So the
// kernel's absolute error E_k < 2^-37 (kKernelError). The C library promises sin and cos within
// a few ulp; we allow 16 ulp of a result of size <= 1, E_g <= 2^-48. The kernel's k and the
// library's g for one phase then differ by E <= E_k + E_g < 2^-37 + 2^-48.
//
// A step of the plain loops stores t' = float(fl(t + g)); the kernel forms s = fl(t + k). With
// at most 1000 sources |t| <= 1000 and |s| < 1024, where a double's ulp u <= 2^-43, so
// |fl(t + g) − s| <= E + u. The kernel takes lo = float(fl(s − B)) and hi = float(fl(s + B))
// with B = kMidpointBound = 2^-36; as fl(s − B) <= s − B + u/2 <= s − E − u (B >= E + 1.5u,
// 1.03·2^-37 here), and likewise above, fl(t + g) lies between fl(s − B) and fl(s + B). Rounding
// to float is monotone, so lo == hi means t' == lo: the kernel's float sum is the plain loops'
// bit for bit, and by induction from t = 0 every stored sum of the point is. A step with
// lo != hi (about one in 800 here) is redone with std::sin and std::cos from the sums before it.
// The margin, B − E − 1.5u > 2^-38, lets the tests add 2^-38 to every kernel value without
// changing a bit.
//
// The sign of a zero may differ from the library's; t + 0 and t − 0 are the same stored float
// for every t (+0 + −0 is +0), so it never shows.
#include <immintrin.h>

#include <cmath>

#include "kernels/field_fast.h"
#include "kernels/fused_field_constants.h"

#include "kernels/avx2/begin_avx2.h"

namespace diffraction::field::avx2 {

namespace {

using namespace fused;

inline __m256d set(double v) { return _mm256_set1_pd(v); }

// Sine and cosine of W vectors at once, written step by step across the W so that their long
// dependency chains interleave in the processor's queues.
template <int W>
inline void sincos(const __m256d (&x)[W], __m256d (&s)[W], __m256d (&c)[W]) {
    __m256d t[W], q[W], r[W], z[W], z2[W], ps[W], pc[W], a[W], b[W];
#define EACH _Pragma("GCC unroll 8") for (int k = 0; k < W; ++k)
    EACH t[k] = _mm256_fmadd_pd(x[k], set(kTwoOverPi), set(kRoundMagic));
    EACH q[k] = _mm256_sub_pd(t[k], set(kRoundMagic));
    EACH r[k] = _mm256_fnmadd_pd(q[k], set(kPio2Hi), x[k]);
    EACH r[k] = _mm256_fnmadd_pd(q[k], set(kPio2Lo), r[k]);
    EACH z[k] = _mm256_mul_pd(r[k], r[k]);
    EACH z2[k] = _mm256_mul_pd(z[k], z[k]);
    // Estrin's scheme: sine   r + r z (S3 + S5 z + z^2 (S7 + S9 z + z^2 S11)),
    //                  cosine 1 + z (C2 + C4 z + z^2 (C6 + C8 z + z^2 (C10 + C12 z))).
    EACH b[k] = _mm256_fmadd_pd(set(kS9), z[k], set(kS7));
    EACH ps[k] = _mm256_fmadd_pd(set(kS11), z2[k], b[k]);
    EACH a[k] = _mm256_fmadd_pd(set(kS5), z[k], set(kS3));
    EACH ps[k] = _mm256_fmadd_pd(ps[k], z2[k], a[k]);
    EACH ps[k] = _mm256_fmadd_pd(_mm256_mul_pd(r[k], z[k]), ps[k], r[k]);

    EACH a[k] = _mm256_fmadd_pd(set(kC12), z[k], set(kC10));
    EACH b[k] = _mm256_fmadd_pd(set(kC8), z[k], set(kC6));
    EACH pc[k] = _mm256_fmadd_pd(a[k], z2[k], b[k]);
    EACH a[k] = _mm256_fmadd_pd(set(kC4), z[k], set(kC2));
    EACH pc[k] = _mm256_fmadd_pd(pc[k], z2[k], a[k]);
    EACH pc[k] = _mm256_fmadd_pd(pc[k], z[k], set(1.0));

    // The low bits of t are q mod 4. Odd q swaps sine and cosine; the sine is negated when bit 1
    // of q is set (q = 2, 3 mod 4), the cosine when bit 1 of q + 1 is (q = 1, 2): bit 1 xor bit 0.
    EACH {
        const __m256i qi = _mm256_castpd_si256(t[k]);
        const __m256d swap = _mm256_castsi256_pd(_mm256_slli_epi64(qi, 63));
        const __m256d sSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(qi, 1), 63));
        const __m256d cSign = _mm256_xor_pd(sSign, swap);
        s[k] = _mm256_xor_pd(_mm256_blendv_pd(ps[k], pc[k], swap), sSign);
        c[k] = _mm256_xor_pd(_mm256_blendv_pd(pc[k], ps[k], swap), cSign);
    }
}

// One step of a float sum: returns float(fl(sum + term)) as a double, and in `near` the lanes
// whose double sum lies within kMidpointBound of a float rounding midpoint.
inline __m256d accumulate(__m256d sum, __m256d term, __m128& near) {
    const __m256d d = _mm256_add_pd(sum, term);
    const __m128 lo = _mm256_cvtpd_ps(_mm256_sub_pd(d, set(kMidpointBound)));
    const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(d, set(kMidpointBound)));
    near = _mm_cmpneq_ps(lo, hi);
    return _mm256_cvtps_pd(lo);
}

// True when every phase of the four points at p lies within the kernel's range: each distance
// is at most the one to the far corner of the sources' extent, and rounding is monotone.
// A point that is not finite fails the test too (both operands of the max are NaN), and so does
// every point when a source is not finite, as the extent is then NaN (FieldJob).
inline bool phasesInRange(const FieldJob& job, std::size_t p) {
    const __m256d px = _mm256_loadu_pd(job.px + p);
    const __m256d py = _mm256_loadu_pd(job.py + p);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d dx = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(px, set(job.sxMin)), absMask),
                                     _mm256_and_pd(_mm256_sub_pd(set(job.sxMax), px), absMask));
    const __m256d dy = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(py, set(job.syMin)), absMask),
                                     _mm256_and_pd(_mm256_sub_pd(set(job.syMax), py), absMask));
    const __m256d r = _mm256_sqrt_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), set(job.L2)));
    const __m256d phase = _mm256_mul_pd(r, set(job.T < 0 ? -job.T : job.T));
    // Not-less-or-equal, unordered: true for a NaN as well.
    return _mm256_movemask_pd(_mm256_cmp_pd(phase, set(kKernelRange), _CMP_NLE_UQ)) == 0;
}

// Redoes one step of the lanes in `mask` with the C library, from the sums before the step, as
// the plain loops compute it (the sums are floats held in doubles; the sine and cosine of one
// phase become one sincos call, as in the plain loops). Written here rather than called from
// the portable path: a call out to code built without AVX cost some 350 ns.
void redoStep(int mask, __m256d phase, __m256d sinBefore, __m256d cosBefore, __m256d& sinAfter,
              __m256d& cosAfter) {
    alignas(32) double ph[4], s0[4], c0[4], s1[4], c1[4];
    _mm256_store_pd(ph, phase);
    _mm256_store_pd(s0, sinBefore);
    _mm256_store_pd(c0, cosBefore);
    _mm256_store_pd(s1, sinAfter);
    _mm256_store_pd(c1, cosAfter);
    for (int lane = 0; lane < 4; ++lane)
        if (mask >> lane & 1) {
            s1[lane] = s0[lane];
            c1[lane] = c0[lane];
            s1[lane] = static_cast<float>(s1[lane] + std::sin(ph[lane]));
            c1[lane] = static_cast<float>(c1[lane] + std::cos(ph[lane]));
        }
    sinAfter = _mm256_load_pd(s1);
    cosAfter = _mm256_load_pd(c1);
}

// One source's step for W groups of four points (first points at[0..W)), their sums in ts, tc.
template <int W, bool Perturbed>
inline void sourceStep(const FieldJob& job, const KernelSeam& seam, int n, const std::size_t* at,
                       double (*ts)[4], double (*tc)[4], FieldTally& tally) {
    const __m256d sx = _mm256_broadcast_sd(job.sx + n);
    const __m256d sy = _mm256_broadcast_sd(job.sy + n);
    __m256d phase[W], s[W], c[W];
    EACH {
        const __m256d ddy = _mm256_sub_pd(sy, _mm256_loadu_pd(job.py + at[k]));
        const __m256d dy2 = _mm256_mul_pd(ddy, ddy);
        const __m256d ddx = _mm256_sub_pd(sx, _mm256_loadu_pd(job.px + at[k]));
        const __m256d dx2 = _mm256_mul_pd(ddx, ddx);
        const __m256d R2 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(dx2, dy2), set(job.L2)));
        phase[k] = _mm256_mul_pd(R2, set(job.T));
    }
    sincos<W>(phase, s, c);
    EACH {
        if constexpr (Perturbed) {
            s[k] = _mm256_add_pd(s[k], set(seam.perturbation));
            c[k] = _mm256_add_pd(c[k], set(seam.perturbation));
        }
        const __m256d s0 = _mm256_load_pd(ts[k]);
        const __m256d c0 = _mm256_load_pd(tc[k]);
        __m128 nearS, nearC;
        __m256d s1 = accumulate(s0, s[k], nearS);
        __m256d c1 = accumulate(c0, c[k], nearC);
        const int mask = _mm_movemask_ps(_mm_or_ps(nearS, nearC));
        if (mask != 0 && seam.guard) [[unlikely]] {
            redoStep(mask, phase[k], s0, c0, s1, c1);
            tally.recomputed += __builtin_popcount(mask);
        }
        _mm256_store_pd(ts[k], s1);
        _mm256_store_pd(tc[k], c1);
    }
}
#undef EACH

// Groups are taken a tile at a time, source by source across the tile, eight groups at once:
// the groups' steps are independent, and written side by side their long chains (square root,
// reduction, polynomial) overlap in the processor's queues.
constexpr std::size_t kTile = 16;

template <bool Perturbed>
bool blocks(const FieldJob& job, const KernelSeam& seam, std::size_t firstGroup,
            std::size_t endGroup, FieldTally& tally) {
    alignas(32) double ts[kTile][4], tc[kTile][4];
    std::size_t tile[kTile];  // first point of each group of the tile within the kernel's range
    for (std::size_t g0 = firstGroup; g0 < endGroup; g0 += kTile) {
        std::size_t groups = 0;
        for (std::size_t g = g0; g < endGroup && g < g0 + kTile; ++g) {
            const std::size_t p = 4 * g;
            if (phasesInRange(job, p)) {
                tile[groups++] = p;
                continue;
            }
            const std::size_t end = p + 4 < job.points ? p + 4 : job.points;
            if (!fieldPointsWithLibrary(job, p, end, tally)) return false;
        }
        for (std::size_t j = 0; j < groups; ++j) {
            _mm256_store_pd(ts[j], _mm256_setzero_pd());
            _mm256_store_pd(tc[j], _mm256_setzero_pd());
        }
        for (int n = 0; n < job.count; ++n) {
            std::size_t j = 0;
            for (; j + 8 <= groups; j += 8)
                sourceStep<8, Perturbed>(job, seam, n, tile + j, ts + j, tc + j, tally);
            for (; j + 4 <= groups; j += 4)
                sourceStep<4, Perturbed>(job, seam, n, tile + j, ts + j, tc + j, tally);
            for (; j + 2 <= groups; j += 2)
                sourceStep<2, Perturbed>(job, seam, n, tile + j, ts + j, tc + j, tally);
            if (j < groups) sourceStep<1, Perturbed>(job, seam, n, tile + j, ts + j, tc + j, tally);
        }
        for (std::size_t j = 0; j < groups; ++j) {
            const __m256d s = _mm256_load_pd(ts[j]);
            const __m256d c = _mm256_load_pd(tc[j]);
            const __m256d intensity = _mm256_add_pd(_mm256_mul_pd(s, s), _mm256_mul_pd(c, c));
            _mm_storeu_ps(job.intensity + tile[j], _mm256_cvtpd_ps(intensity));
        }
    }
    return true;
}

}  // namespace

bool fieldBlock(const FieldJob& shared, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam) {
    const FieldJob job = shared;  // a copy on this thread's stack, away from others' writes
    const KernelSeam none;
    const KernelSeam& s = seam ? *seam : none;
    return s.perturbation != 0 ? blocks<true>(job, s, firstGroup, endGroup, tally)
                               : blocks<false>(job, s, firstGroup, endGroup, tally);
}

void sincos(const double* x, double* s, double* c, std::size_t n) {
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const __m256d xs[1] = {_mm256_loadu_pd(x + i)};
        __m256d ss[1], cs[1];
        sincos<1>(xs, ss, cs);
        _mm256_storeu_pd(s + i, ss[0]);
        _mm256_storeu_pd(c + i, cs[0]);
    }
}

}  // namespace diffraction::field::avx2

#include "kernels/avx2/end_avx2.h"
