// The rotation through the steps of a white-light block, eight points to a vector: two groups of
// four, the first in the vector's low half and the second in its high half, so that the values
// carried from block to block keep the layout of kernels/white_light_blocks.h. This file alone of
// the white-light ones is compiled for AVX-512; the table calls it only where the processor has
// AVX-512F, DQ and VL. Its operations are those of avx2/white_light_avx2.cpp, lane by lane and in
// the same order, with the same fused multiply-adds: a mask where that kernel blends, a mask test
// where it tests and moves a sign mask. Every lane therefore holds the bits that kernel's lane
// holds, sums, intensities and carried values alike (the argument stands in
// portable/white_light_portable.cpp). An odd group left at the end fills both halves of a
// vector, and its redone steps are counted once.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "kernels/accurate_constants.h"
#include "kernels/white_light_blocks.h"

#include "kernels/avx512/begin_avx512.h"

namespace diffraction::field::avx512 {

namespace {

using namespace accurate;

inline __m512d set(double v) { return _mm512_set1_pd(v); }
inline __m512d mul(__m512d a, __m512d b) { return _mm512_mul_pd(a, b); }
inline __m512d add(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }
inline __m512d sub(__m512d a, __m512d b) { return _mm512_sub_pd(a, b); }

// The four doubles at a in the low half, those at b in the high half.
inline __m512d loadTwo(const double* a, const double* b) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(a)), _mm256_loadu_pd(b), 1);
}
inline void storeTwo(double* a, double* b, __m512d v) {
    _mm256_storeu_pd(a, _mm512_castpd512_pd256(v));
    _mm256_storeu_pd(b, _mm512_extractf64x4_pd(v, 1));
}

#define EACH _Pragma("GCC unroll 8") for (int j = 0; j < W; ++j)

// The accurate kernel on W vectors, step by step across them.
template <int W>
inline void sincosAccurate(const __m512d (&x)[W], __m512d (&s)[W], __m512d (&c)[W]) {
    __m512d t[W], q[W], r1[W], w[W], r2[W], lo[W], z[W], ps[W], pc[W];
    EACH t[j] = add(mul(x[j], set(kTwoOverPi)), set(kRoundMagic));
    EACH q[j] = sub(t[j], set(kRoundMagic));
    EACH r1[j] = sub(x[j], mul(q[j], set(kPio2Part1)));
    EACH w[j] = mul(q[j], set(kPio2Part2));
    EACH r2[j] = sub(r1[j], w[j]);
    EACH lo[j] = sub(sub(sub(r1[j], r2[j]), w[j]), mul(q[j], set(kPio2Part3)));
    EACH z[j] = mul(r2[j], r2[j]);
    EACH ps[j] = set(kS[7]);
    EACH pc[j] = set(kC[7]);
    for (int i = 6; i >= 0; --i) {
        EACH ps[j] = add(mul(ps[j], z[j]), set(kS[i]));
        EACH pc[j] = add(mul(pc[j], z[j]), set(kC[i]));
    }
    EACH {
        const __m512d sr = add(r2[j], add(mul(mul(r2[j], z[j]), ps[j]), lo[j]));
        const __m512d cr = add(set(1.0), sub(mul(z[j], pc[j]), mul(lo[j], r2[j])));
        // The low bits of t are q mod 4: odd q swaps, bit 1 negates the sine, bit 1 xor bit 0
        // the cosine.
        const __m512i qi = _mm512_castpd_si512(t[j]);
        const __mmask8 swap = _mm512_test_epi64_mask(qi, _mm512_set1_epi64(1));
        const __m512i sSign = _mm512_slli_epi64(_mm512_srli_epi64(qi, 1), 63);
        const __m512i cSign = _mm512_xor_si512(sSign, _mm512_slli_epi64(qi, 63));
        s[j] = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(_mm512_mask_blend_pd(swap, sr, cr)), sSign));
        c[j] = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(_mm512_mask_blend_pd(swap, cr, sr)), cSign));
    }
}

// Redoes one step of the lanes in `mask` with the C library from the sums before it.
void redoStep(unsigned mask, __m512d phase, const double* beforeS, const double* beforeC, double* s,
              double* c) {
    alignas(64) double ph[8];
    _mm512_store_pd(ph, phase);
    for (int lane = 0; lane < 8; ++lane)
        if (mask >> lane & 1) {
            s[lane] = static_cast<float>(beforeS[lane] + std::sin(ph[lane]));
            c[lane] = static_cast<float>(beforeC[lane] + std::cos(ph[lane]));
        }
}

// One step of the float sums of W vectors: float(fl(t + value)), guarded near midpoints (the
// test on the bits of portable/two_doubles.h, apartCells). Redone lanes outside `counted` (the
// high half of a vector that holds one group twice) are not counted.
template <int W, bool Perturbed>
inline void accumulate(const StepsJob& job, int k, const __m512d (&R2)[W], const __m512d (&s)[W],
                       const __m512d (&c)[W], double (*ts)[8], double (*tc)[8], bool guard,
                       double perturbation, unsigned counted, FieldTally& tally) {
    const __m512d B = set(job.guard[k]);
    const __m512i half = _mm512_set1_epi64(std::int64_t{1} << 28);
    const __m512i high = _mm512_set1_epi64(static_cast<std::int64_t>(~((1ull << 29) - 1)));
    EACH {
        __m512d vs = s[j], vc = c[j];
        if constexpr (Perturbed) {
            vs = add(vs, set(perturbation));
            vc = add(vc, set(perturbation));
        }
        const __m512d sumS = add(_mm512_load_pd(ts[j]), vs);
        const __m512d sumC = add(_mm512_load_pd(tc[j]), vc);
        const __m512i upS = _mm512_add_epi64(_mm512_castpd_si512(add(sumS, B)), half);
        const __m512i upC = _mm512_add_epi64(_mm512_castpd_si512(add(sumC, B)), half);
        const __m512i apart = _mm512_or_si512(
            _mm512_xor_si512(_mm512_add_epi64(_mm512_castpd_si512(sub(sumS, B)), half), upS),
            _mm512_xor_si512(_mm512_add_epi64(_mm512_castpd_si512(sub(sumC, B)), half), upC));
        const __m512d afterS = _mm512_castsi512_pd(_mm512_and_si512(upS, high));
        const __m512d afterC = _mm512_castsi512_pd(_mm512_and_si512(upC, high));
        const unsigned mask = _mm512_test_epi64_mask(apart, high);
        if (mask != 0 && guard) [[unlikely]] {
            alignas(64) double newS[8], newC[8];
            _mm512_store_pd(newS, afterS);
            _mm512_store_pd(newC, afterC);
            redoStep(mask, mul(R2[j], set(job.T[k])), ts[j], tc[j], newS, newC);
            _mm512_store_pd(ts[j], _mm512_load_pd(newS));
            _mm512_store_pd(tc[j], _mm512_load_pd(newC));
            tally.recomputed += __builtin_popcount(mask & counted);
        } else {
            _mm512_store_pd(ts[j], afterS);
            _mm512_store_pd(tc[j], afterC);
        }
    }
}

// Every step of W vectors of two groups each (the groups' first points at[0..2W)), source by
// source.
template <int W, bool Perturbed>
void groupsSteps(const StepsJob& job, const std::size_t* at, unsigned counted, FieldTally& tally,
                 const KernelSeam* seam) {
    const double perturbation = Perturbed ? seam->perturbation : 0;
    const bool guard = seam ? seam->guard : true;
    const int K = job.steps;
    alignas(64) double ts[kMaxBlockSteps][W][8], tc[kMaxBlockSteps][W][8];
    for (int k = 0; k < K; ++k) EACH {
            _mm512_store_pd(ts[k][j], _mm512_setzero_pd());
            _mm512_store_pd(tc[k][j], _mm512_setzero_pd());
        }
    for (int n = 0; n < job.count; ++n) {
        const __m512d sx = set(job.sx[n]);
        const __m512d sy = set(job.sy[n]);
        // Where the groups' rotated values stay from block to block.
        double* carryLo[W];
        double* carryHi[W];
        EACH {
            carryLo[j] = job.carry ? job.carry + 8 * (at[2 * j] / 4 * job.count + n) : nullptr;
            carryHi[j] = job.carry ? job.carry + 8 * (at[2 * j + 1] / 4 * job.count + n) : nullptr;
        }
        __m512d R2[W], prev[W], d[W], s[W], c[W], sd[W], cd[W];
        EACH {
            const __m512d ddy = sub(sy, loadTwo(job.py + at[2 * j], job.py + at[2 * j + 1]));
            const __m512d dy2 = mul(ddy, ddy);
            const __m512d ddx = sub(sx, loadTwo(job.px + at[2 * j], job.px + at[2 * j + 1]));
            const __m512d dx2 = mul(ddx, ddx);
            R2[j] = _mm512_sqrt_pd(add(add(dx2, dy2), set(job.L2)));
            d[j] = mul(R2[j], set(job.delta));
        }
        int k = 0;
        if (job.resume) {
            EACH {
                prev[j] = mul(R2[j], set(job.carriedT));
                s[j] = loadTwo(carryLo[j], carryHi[j]);
                c[j] = loadTwo(carryLo[j] + 4, carryHi[j] + 4);
            }
            sincosAccurate<W>(d, sd, cd);
        } else {
            EACH prev[j] = mul(R2[j], set(job.T[0]));
            sincosAccurate<W>(prev, s, c);
            if (K > 1) {
                sincosAccurate<W>(d, sd, cd);
            } else {
                EACH sd[j] = set(0.0), cd[j] = set(1.0);
            }
            accumulate<W, Perturbed>(job, 0, R2, s, c, ts[0], tc[0], guard, perturbation, counted,
                                     tally);
            k = 1;
        }
        for (; k < K; ++k) {
            const __m512d T = set(job.T[k]);
            EACH {
                const __m512d phase = mul(R2[j], T);
                const __m512d e = sub(sub(phase, prev[j]), d[j]);
                prev[j] = phase;
                const __m512d s1 = _mm512_fmadd_pd(s[j], cd[j], mul(c[j], sd[j]));
                const __m512d c1 = _mm512_fmsub_pd(c[j], cd[j], mul(s[j], sd[j]));
                s[j] = _mm512_fmadd_pd(c1, e, s1);
                c[j] = _mm512_fnmadd_pd(s1, e, c1);
            }
            accumulate<W, Perturbed>(job, k, R2, s, c, ts[k], tc[k], guard, perturbation, counted,
                                     tally);
        }
        if (job.carry) EACH {
                storeTwo(carryLo[j], carryHi[j], s[j]);
                storeTwo(carryLo[j] + 4, carryHi[j] + 4, c[j]);
            }
    }
    for (int k = 0; k < K; ++k) EACH {
            const __m512d s0 = _mm512_load_pd(ts[k][j]);
            const __m512d c0 = _mm512_load_pd(tc[k][j]);
            const __m256 out = _mm512_cvtpd_ps(add(mul(s0, s0), mul(c0, c0)));
            float* row = job.intensity + k * job.stride;
            _mm_storeu_ps(row + at[2 * j], _mm256_castps256_ps128(out));
            _mm_storeu_ps(row + at[2 * j + 1], _mm256_extractf128_ps(out, 1));
        }
}
#undef EACH

constexpr int kWidth = 4;  // vectors side by side in the rotation, two groups each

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
        if (held == 2 * kWidth) {
            groupsSteps<kWidth, Perturbed>(job, tile, 0xFF, tally, seam);
            held = 0;
        }
    }
    std::size_t j = 0;
    for (; j + 2 <= held; j += 2) groupsSteps<1, Perturbed>(job, tile + j, 0xFF, tally, seam);
    if (j < held) {
        const std::size_t twice[2] = {tile[j], tile[j]};
        groupsSteps<1, Perturbed>(job, twice, 0x0F, tally, seam);
    }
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
    for (std::size_t i = 0; i < n; i += 8) {
        // The last four alone fill both halves.
        const std::size_t hi = i + 8 <= n ? i + 4 : i;
        const __m512d xs[1] = {loadTwo(x + i, x + hi)};
        __m512d ss[1], cs[1];
        sincosAccurate<1>(xs, ss, cs);
        storeTwo(s + i, s + hi, ss[0]);
        storeTwo(c + i, c + hi, cs[0]);
    }
}

}  // namespace diffraction::field::avx512

#include "kernels/avx512/end_avx512.h"
