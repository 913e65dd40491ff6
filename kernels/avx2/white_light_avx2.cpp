// The rotation through the steps of a white-light block, four points to a vector. This file alone
// of the white-light ones is compiled for AVX2; the table (kernels_avx2.cpp) offers it only where
// the processor has AVX2 and FMA. Its
// operations are those of portable/white_light_portable.cpp, in the same order, except that the
// rotation fuses each product into the sum after it: the accurate kernel gives the same values as
// the portable one bit for bit, the rotated values differ from the portable ones in their last
// bits, and the sums and intensities are the plain loops' in both. The argument for them stands
// there.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "kernels/accurate_constants.h"
#include "kernels/white_light_blocks.h"

#include "kernels/avx2/begin_avx2.h"

namespace diffraction::field::avx2 {

namespace {

using namespace accurate;

inline __m256d set(double v) { return _mm256_set1_pd(v); }
inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }

#define EACH _Pragma("GCC unroll 8") for (int j = 0; j < W; ++j)

// The accurate kernel on W vectors, written step by step across them so that their chains
// overlap in the processor's queues.
template <int W>
inline void sincosAccurate(const __m256d (&x)[W], __m256d (&s)[W], __m256d (&c)[W]) {
    __m256d t[W], q[W], r1[W], w[W], r2[W], lo[W], z[W], ps[W], pc[W];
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
        const __m256d sr = add(r2[j], add(mul(mul(r2[j], z[j]), ps[j]), lo[j]));
        const __m256d cr = add(set(1.0), sub(mul(z[j], pc[j]), mul(lo[j], r2[j])));
        // The low bits of t are q mod 4: odd q swaps, bit 1 negates the sine, bit 1 xor bit 0
        // the cosine.
        const __m256i qi = _mm256_castpd_si256(t[j]);
        const __m256d swap = _mm256_castsi256_pd(_mm256_slli_epi64(qi, 63));
        const __m256d sSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(qi, 1), 63));
        const __m256d cSign = _mm256_xor_pd(sSign, swap);
        s[j] = _mm256_xor_pd(_mm256_blendv_pd(sr, cr, swap), sSign);
        c[j] = _mm256_xor_pd(_mm256_blendv_pd(cr, sr, swap), cSign);
    }
}

// Redoes one step of the lanes in `mask` with the C library from the sums before it.
void redoStep(int mask, __m256d phase, const double* beforeS, const double* beforeC, double* s,
              double* c) {
    alignas(32) double ph[4];
    _mm256_store_pd(ph, phase);
    for (int lane = 0; lane < 4; ++lane)
        if (mask >> lane & 1) {
            s[lane] = static_cast<float>(beforeS[lane] + std::sin(ph[lane]));
            c[lane] = static_cast<float>(beforeC[lane] + std::cos(ph[lane]));
        }
}

// The lanes where lo and hi lie in different cells of patterns (portable/two_doubles.h,
// apartCells) hold a bit above the cell's; hiUp is hi's pattern plus half a cell.
inline __m256i apartCells(__m256d lo, __m256d hi, __m256i& hiUp) {
    const __m256i half = _mm256_set1_epi64x(std::int64_t{1} << 28);
    hiUp = _mm256_add_epi64(_mm256_castpd_si256(hi), half);
    return _mm256_xor_si256(_mm256_add_epi64(_mm256_castpd_si256(lo), half), hiUp);
}

// One step of the float sums of W vectors: float(fl(t + value)), guarded near midpoints.
template <int W, bool Perturbed>
inline void accumulate(const StepsJob& job, int k, const __m256d (&R2)[W], const __m256d (&s)[W],
                       const __m256d (&c)[W], double (*ts)[4], double (*tc)[4], bool guard,
                       double perturbation, FieldTally& tally) {
    const __m256d B = set(job.guard[k]);
    const __m256i high = _mm256_set1_epi64x(static_cast<std::int64_t>(~((1ull << 29) - 1)));
    EACH {
        __m256d vs = s[j], vc = c[j];
        if constexpr (Perturbed) {
            vs = add(vs, set(perturbation));
            vc = add(vc, set(perturbation));
        }
        const __m256d sumS = add(_mm256_load_pd(ts[j]), vs);
        const __m256d sumC = add(_mm256_load_pd(tc[j]), vc);
        __m256i upS, upC;
        const __m256i apart = _mm256_or_si256(apartCells(sub(sumS, B), add(sumS, B), upS),
                                              apartCells(sub(sumC, B), add(sumC, B), upC));
        const __m256d afterS = _mm256_castsi256_pd(_mm256_and_si256(upS, high));
        const __m256d afterC = _mm256_castsi256_pd(_mm256_and_si256(upC, high));
        if (!_mm256_testz_si256(apart, high) && guard) [[unlikely]] {
            const __m256i inside =
                _mm256_cmpeq_epi64(_mm256_and_si256(apart, high), _mm256_setzero_si256());
            const int mask = ~_mm256_movemask_pd(_mm256_castsi256_pd(inside)) & 15;
            alignas(32) double newS[4], newC[4];
            _mm256_store_pd(newS, afterS);
            _mm256_store_pd(newC, afterC);
            redoStep(mask, mul(R2[j], set(job.T[k])), ts[j], tc[j], newS, newC);
            _mm256_store_pd(ts[j], _mm256_load_pd(newS));
            _mm256_store_pd(tc[j], _mm256_load_pd(newC));
            tally.recomputed += __builtin_popcount(mask);
        } else {
            _mm256_store_pd(ts[j], afterS);
            _mm256_store_pd(tc[j], afterC);
        }
    }
}

// Every step of W groups (first points at[0..W)), source by source.
template <int W, bool Perturbed>
void groupsSteps(const StepsJob& job, const std::size_t* at, FieldTally& tally,
                 const KernelSeam* seam) {
    const double perturbation = Perturbed ? seam->perturbation : 0;
    const bool guard = seam ? seam->guard : true;
    const int K = job.steps;
    alignas(32) double ts[kMaxBlockSteps][W][4], tc[kMaxBlockSteps][W][4];
    for (int k = 0; k < K; ++k) EACH {
            _mm256_store_pd(ts[k][j], _mm256_setzero_pd());
            _mm256_store_pd(tc[k][j], _mm256_setzero_pd());
        }
    for (int n = 0; n < job.count; ++n) {
        const __m256d sx = _mm256_broadcast_sd(job.sx + n);
        const __m256d sy = _mm256_broadcast_sd(job.sy + n);
        // Where the group's rotated values stay from block to block.
        double* carry[W];
        EACH carry[j] = job.carry ? job.carry + 8 * (at[j] / 4 * job.count + n) : nullptr;
        __m256d R2[W], prev[W], d[W], s[W], c[W], sd[W], cd[W];
        EACH {
            const __m256d ddy = sub(sy, _mm256_loadu_pd(job.py + at[j]));
            const __m256d dy2 = mul(ddy, ddy);
            const __m256d ddx = sub(sx, _mm256_loadu_pd(job.px + at[j]));
            const __m256d dx2 = mul(ddx, ddx);
            R2[j] = _mm256_sqrt_pd(add(add(dx2, dy2), set(job.L2)));
            d[j] = mul(R2[j], set(job.delta));
        }
        int k = 0;
        if (job.resume) {
            EACH {
                prev[j] = mul(R2[j], set(job.carriedT));
                s[j] = _mm256_loadu_pd(carry[j]);
                c[j] = _mm256_loadu_pd(carry[j] + 4);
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
            accumulate<W, Perturbed>(job, 0, R2, s, c, ts[0], tc[0], guard, perturbation, tally);
            k = 1;
        }
        for (; k < K; ++k) {
            const __m256d T = set(job.T[k]);
            EACH {
                const __m256d phase = mul(R2[j], T);
                const __m256d e = sub(sub(phase, prev[j]), d[j]);
                prev[j] = phase;
                const __m256d s1 = _mm256_fmadd_pd(s[j], cd[j], mul(c[j], sd[j]));
                const __m256d c1 = _mm256_fmsub_pd(c[j], cd[j], mul(s[j], sd[j]));
                s[j] = _mm256_fmadd_pd(c1, e, s1);
                c[j] = _mm256_fnmadd_pd(s1, e, c1);
            }
            accumulate<W, Perturbed>(job, k, R2, s, c, ts[k], tc[k], guard, perturbation, tally);
        }
        if (job.carry) EACH {
                _mm256_storeu_pd(carry[j], s[j]);
                _mm256_storeu_pd(carry[j] + 4, c[j]);
            }
    }
    for (int k = 0; k < K; ++k) EACH {
            const __m256d s0 = _mm256_load_pd(ts[k][j]);
            const __m256d c0 = _mm256_load_pd(tc[k][j]);
            _mm_storeu_ps(job.intensity + k * job.stride + at[j],
                          _mm256_cvtpd_ps(add(mul(s0, s0), mul(c0, c0))));
        }
}
#undef EACH

constexpr int kWidth = 4;  // groups side by side in the rotation

template <bool Perturbed>
bool blocks(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup, FieldTally& tally,
            const KernelSeam* seam) {
    const double Tmax = largestWaveNumber(job);
    std::size_t tile[kWidth];
    std::size_t held = 0;
    for (std::size_t g = firstGroup; g < endGroup; ++g) {
        if (!groupInRange(job, 4 * g, Tmax)) {
            if (!stepsGroupWithLibrary(job, 4 * g, tally)) return false;
            continue;
        }
        tile[held++] = 4 * g;
        if (held == kWidth) {
            groupsSteps<kWidth, Perturbed>(job, tile, tally, seam);
            held = 0;
        }
    }
    for (std::size_t j = 0; j < held; ++j) groupsSteps<1, Perturbed>(job, tile + j, tally, seam);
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
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const __m256d xs[1] = {_mm256_loadu_pd(x + i)};
        __m256d ss[1], cs[1];
        sincosAccurate<1>(xs, ss, cs);
        _mm256_storeu_pd(s + i, ss[0]);
        _mm256_storeu_pd(c + i, cs[0]);
    }
}

}  // namespace diffraction::field::avx2

#include "kernels/avx2/end_avx2.h"
