// The AVX-512 blocks of the fast field computation: eight points to a vector, two groups of
// four, the first in the vector's low half and the second in its high half. This file alone of
// the field ones is compiled for AVX-512; the table offers it only where the processor has
// AVX-512F, DQ and VL. Its operations are those of avx2/field_avx2.cpp lane by lane and in the
// same order, with the same fused multiply-adds, a mask where that kernel blends and a mask
// compare where it compares into a vector: each lane holds the bits the AVX2 lane of the same
// point holds (the lane-by-lane argument stands in portable/white_light_portable.cpp), so the
// argument of avx2/field_avx2.cpp holds for it as it stands. An odd group left at the end of a
// tile fills both halves of a vector, and its redone steps are counted once.
#include <immintrin.h>

#include <cmath>

#include "kernels/field_fast.h"
#include "kernels/fused_field_constants.h"

#include "kernels/avx512/begin_avx512.h"

namespace diffraction::field::avx512 {

namespace {

using namespace fused;

inline __m512d set(double v) { return _mm512_set1_pd(v); }

inline __m512d loadTwo(const double* a, const double* b) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(a)), _mm256_loadu_pd(b), 1);
}

#define EACH _Pragma("GCC unroll 8") for (int k = 0; k < W; ++k)

// Sine and cosine of W vectors at once, step by step across them.
template <int W>
inline void sincos(const __m512d (&x)[W], __m512d (&s)[W], __m512d (&c)[W]) {
    __m512d t[W], q[W], r[W], z[W], z2[W], ps[W], pc[W], a[W], b[W];
    EACH t[k] = _mm512_fmadd_pd(x[k], set(kTwoOverPi), set(kRoundMagic));
    EACH q[k] = _mm512_sub_pd(t[k], set(kRoundMagic));
    EACH r[k] = _mm512_fnmadd_pd(q[k], set(kPio2Hi), x[k]);
    EACH r[k] = _mm512_fnmadd_pd(q[k], set(kPio2Lo), r[k]);
    EACH z[k] = _mm512_mul_pd(r[k], r[k]);
    EACH z2[k] = _mm512_mul_pd(z[k], z[k]);
    EACH b[k] = _mm512_fmadd_pd(set(kS9), z[k], set(kS7));
    EACH ps[k] = _mm512_fmadd_pd(set(kS11), z2[k], b[k]);
    EACH a[k] = _mm512_fmadd_pd(set(kS5), z[k], set(kS3));
    EACH ps[k] = _mm512_fmadd_pd(ps[k], z2[k], a[k]);
    EACH ps[k] = _mm512_fmadd_pd(_mm512_mul_pd(r[k], z[k]), ps[k], r[k]);

    EACH a[k] = _mm512_fmadd_pd(set(kC12), z[k], set(kC10));
    EACH b[k] = _mm512_fmadd_pd(set(kC8), z[k], set(kC6));
    EACH pc[k] = _mm512_fmadd_pd(a[k], z2[k], b[k]);
    EACH a[k] = _mm512_fmadd_pd(set(kC4), z[k], set(kC2));
    EACH pc[k] = _mm512_fmadd_pd(pc[k], z2[k], a[k]);
    EACH pc[k] = _mm512_fmadd_pd(pc[k], z[k], set(1.0));

    // The low bits of t are q mod 4: odd q swaps, bit 1 negates the sine, bit 1 xor bit 0 the
    // cosine.
    EACH {
        const __m512i qi = _mm512_castpd_si512(t[k]);
        const __mmask8 swap = _mm512_test_epi64_mask(qi, _mm512_set1_epi64(1));
        const __m512i sSign = _mm512_slli_epi64(_mm512_srli_epi64(qi, 1), 63);
        const __m512i cSign = _mm512_xor_si512(sSign, _mm512_slli_epi64(qi, 63));
        s[k] = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(_mm512_mask_blend_pd(swap, ps[k], pc[k])), sSign));
        c[k] = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(_mm512_mask_blend_pd(swap, pc[k], ps[k])), cSign));
    }
}

// One step of a float sum: float(fl(sum + term)) as a double, and in `near` the lanes whose
// double sum lies within kMidpointBound of a float rounding midpoint.
inline __m512d accumulate(__m512d sum, __m512d term, __mmask8& near) {
    const __m512d d = _mm512_add_pd(sum, term);
    const __m256 lo = _mm512_cvtpd_ps(_mm512_sub_pd(d, set(kMidpointBound)));
    const __m256 hi = _mm512_cvtpd_ps(_mm512_add_pd(d, set(kMidpointBound)));
    near = _mm256_cmp_ps_mask(lo, hi, _CMP_NEQ_UQ);
    return _mm512_cvtps_pd(lo);
}

// True when every phase of the four points at p lies within the kernel's range, as
// avx2/field_avx2.cpp tests it.
inline bool phasesInRange(const FieldJob& job, std::size_t p) {
    const __m256d px = _mm256_loadu_pd(job.px + p);
    const __m256d py = _mm256_loadu_pd(job.py + p);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d sxMin = _mm256_set1_pd(job.sxMin), sxMax = _mm256_set1_pd(job.sxMax);
    const __m256d syMin = _mm256_set1_pd(job.syMin), syMax = _mm256_set1_pd(job.syMax);
    const __m256d dx = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(px, sxMin), absMask),
                                     _mm256_and_pd(_mm256_sub_pd(sxMax, px), absMask));
    const __m256d dy = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(py, syMin), absMask),
                                     _mm256_and_pd(_mm256_sub_pd(syMax, py), absMask));
    const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_set1_pd(job.L2)));
    const __m256d phase = _mm256_mul_pd(r, _mm256_set1_pd(job.T < 0 ? -job.T : job.T));
    // Not-less-or-equal, unordered: true for a NaN as well.
    return _mm256_movemask_pd(_mm256_cmp_pd(phase, _mm256_set1_pd(kKernelRange), _CMP_NLE_UQ)) == 0;
}

// Redoes one step of the lanes in `mask` with the C library, from the sums before the step, as
// the plain loops compute it.
void redoStep(unsigned mask, __m512d phase, __m512d sinBefore, __m512d cosBefore, __m512d& sinAfter,
              __m512d& cosAfter) {
    alignas(64) double ph[8], s0[8], c0[8], s1[8], c1[8];
    _mm512_store_pd(ph, phase);
    _mm512_store_pd(s0, sinBefore);
    _mm512_store_pd(c0, cosBefore);
    _mm512_store_pd(s1, sinAfter);
    _mm512_store_pd(c1, cosAfter);
    for (int lane = 0; lane < 8; ++lane)
        if (mask >> lane & 1) {
            s1[lane] = static_cast<float>(s0[lane] + std::sin(ph[lane]));
            c1[lane] = static_cast<float>(c0[lane] + std::cos(ph[lane]));
        }
    sinAfter = _mm512_load_pd(s1);
    cosAfter = _mm512_load_pd(c1);
}

// One source's step for W vectors of two groups each (the groups' first points at[0..2W)), their
// sums in ts, tc; redone lanes outside `counted` are not counted.
template <int W, bool Perturbed>
inline void sourceStep(const FieldJob& job, const KernelSeam& seam, int n, const std::size_t* at,
                       double (*ts)[8], double (*tc)[8], unsigned counted, FieldTally& tally) {
    const __m512d sx = set(job.sx[n]);
    const __m512d sy = set(job.sy[n]);
    __m512d phase[W], s[W], c[W];
    EACH {
        const __m512d ddy = _mm512_sub_pd(sy, loadTwo(job.py + at[2 * k], job.py + at[2 * k + 1]));
        const __m512d dy2 = _mm512_mul_pd(ddy, ddy);
        const __m512d ddx = _mm512_sub_pd(sx, loadTwo(job.px + at[2 * k], job.px + at[2 * k + 1]));
        const __m512d dx2 = _mm512_mul_pd(ddx, ddx);
        const __m512d R2 = _mm512_sqrt_pd(_mm512_add_pd(_mm512_add_pd(dx2, dy2), set(job.L2)));
        phase[k] = _mm512_mul_pd(R2, set(job.T));
    }
    sincos<W>(phase, s, c);
    EACH {
        if constexpr (Perturbed) {
            s[k] = _mm512_add_pd(s[k], set(seam.perturbation));
            c[k] = _mm512_add_pd(c[k], set(seam.perturbation));
        }
        const __m512d s0 = _mm512_load_pd(ts[k]);
        const __m512d c0 = _mm512_load_pd(tc[k]);
        __mmask8 nearS, nearC;
        __m512d s1 = accumulate(s0, s[k], nearS);
        __m512d c1 = accumulate(c0, c[k], nearC);
        const unsigned mask = nearS | nearC;
        if (mask != 0 && seam.guard) [[unlikely]] {
            redoStep(mask, phase[k], s0, c0, s1, c1);
            tally.recomputed += __builtin_popcount(mask & counted);
        }
        _mm512_store_pd(ts[k], s1);
        _mm512_store_pd(tc[k], c1);
    }
}
#undef EACH

// Groups are taken a tile at a time, source by source across the tile (as in
// avx2/field_avx2.cpp), two groups to a vector.
constexpr std::size_t kTile = 16;

template <bool Perturbed>
void tileSteps(const FieldJob& job, const KernelSeam& seam, const std::size_t* tile,
               std::size_t groups, FieldTally& tally) {
    alignas(64) double ts[kTile / 2][8], tc[kTile / 2][8];
    // An odd group at the end fills both halves of its vector.
    std::size_t at[kTile];
    for (std::size_t j = 0; j < groups; ++j) at[j] = tile[j];
    const std::size_t vectors = (groups + 1) / 2;
    if (groups % 2 == 1) at[groups] = tile[groups - 1];
    for (std::size_t v = 0; v < vectors; ++v) {
        _mm512_store_pd(ts[v], _mm512_setzero_pd());
        _mm512_store_pd(tc[v], _mm512_setzero_pd());
    }
    const std::size_t whole = groups / 2;  // vectors of two different groups
    for (int n = 0; n < job.count; ++n) {
        std::size_t v = 0;
        for (; v + 4 <= whole; v += 4)
            sourceStep<4, Perturbed>(job, seam, n, at + 2 * v, ts + v, tc + v, 0xFF, tally);
        for (; v + 2 <= whole; v += 2)
            sourceStep<2, Perturbed>(job, seam, n, at + 2 * v, ts + v, tc + v, 0xFF, tally);
        for (; v < whole; ++v)
            sourceStep<1, Perturbed>(job, seam, n, at + 2 * v, ts + v, tc + v, 0xFF, tally);
        if (v < vectors)
            sourceStep<1, Perturbed>(job, seam, n, at + 2 * v, ts + v, tc + v, 0x0F, tally);
    }
    for (std::size_t v = 0; v < vectors; ++v) {
        const __m512d s = _mm512_load_pd(ts[v]);
        const __m512d c = _mm512_load_pd(tc[v]);
        const __m256 out = _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(s, s), _mm512_mul_pd(c, c)));
        _mm_storeu_ps(job.intensity + at[2 * v], _mm256_castps256_ps128(out));
        _mm_storeu_ps(job.intensity + at[2 * v + 1], _mm256_extractf128_ps(out, 1));
    }
}

template <bool Perturbed>
bool blocks(const FieldJob& job, const KernelSeam& seam, std::size_t firstGroup,
            std::size_t endGroup, FieldTally& tally) {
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
        if (groups > 0) tileSteps<Perturbed>(job, seam, tile, groups, tally);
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
    for (std::size_t i = 0; i < n; i += 8) {
        const std::size_t hi = i + 8 <= n ? i + 4 : i;  // the last four alone fill both halves
        const __m512d xs[1] = {loadTwo(x + i, x + hi)};
        __m512d ss[1], cs[1];
        sincos<1>(xs, ss, cs);
        _mm256_storeu_pd(s + hi, _mm512_extractf64x4_pd(ss[0], 1));
        _mm256_storeu_pd(c + hi, _mm512_extractf64x4_pd(cs[0], 1));
        _mm256_storeu_pd(s + i, _mm512_castpd512_pd256(ss[0]));
        _mm256_storeu_pd(c + i, _mm512_castpd512_pd256(cs[0]));
    }
}

}  // namespace diffraction::field::avx512

#include "kernels/avx512/end_avx512.h"
