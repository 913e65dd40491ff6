// The colour sums of a block's steps in tiles (kernels/white_light_blocks.h), four points of a
// row to a vector. Each lane makes the plain loops' operations on one point, in double, unfused
// and in the same order, so every sum has their bits.
#include <immintrin.h>

#include "kernels/kernels.h"

#include "kernels/avx2/begin_avx2.h"

namespace diffraction::field::avx2 {

namespace {

// One row of four points: COL = I * weight * rad + COL, stored single.
inline void addRow(__m128 intensity, __m256d weight, const __m256d (&rad)[3],
                   float* const (&colour)[3], std::ptrdiff_t at) {
    const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(intensity), weight);
    for (int c = 0; c < 3; ++c) {
        const __m256d sum = _mm256_add_pd(_mm256_mul_pd(scaled, rad[c]),
                                          _mm256_cvtps_pd(_mm_loadu_ps(colour[c] + at)));
        _mm_storeu_ps(colour[c] + at, _mm256_cvtpd_ps(sum));
    }
}

// The four rows [iy, iy + 4) of the four columns [ix, ix + 4) of one step's intensities.
inline void tile(const float* in, int side, int ix, int iy, __m128 (&row)[4]) {
    for (int j = 0; j < 4; ++j) row[j] = _mm_loadu_ps(in + (ix + j) * side + iy);
    _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
}

void colourStep(const ColourSteps& job, int k, int iy0, int iy1, int columns) {
    const float* in = job.intensity + k * job.stride;
    const __m256d weight = _mm256_set1_pd(job.weight[k]);
    const __m256d rad[3] = {_mm256_set1_pd(job.rad[k][0]), _mm256_set1_pd(job.rad[k][1]),
                            _mm256_set1_pd(job.rad[k][2])};
    for (int iy = iy0; iy < iy1; iy += 4)
        for (int ix = 0; ix < columns; ix += 4) {
            __m128 row[4];
            tile(in, job.side, ix, iy, row);
            for (int t = 0; t < 4; ++t)
                addRow(row[t], weight, rad, job.colour, ix + kGridRow * (iy + t));
        }
}

// Plane 2 takes the last step's tiles; whether the colour sums there are finite.
bool planeTwo(const ColourSteps& job, int iy0, int iy1, int columns) {
    const float* last = job.intensity + (job.k1 - 1) * job.stride;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 infinity = _mm_set1_ps(__builtin_inff());
    __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (int iy = iy0; iy < iy1; iy += 4)
        for (int ix = 0; ix < columns; ix += 4) {
            __m128 row[4];
            tile(last, job.side, ix, iy, row);
            for (int t = 0; t < 4; ++t) {
                const std::ptrdiff_t at = ix + kGridRow * (iy + t);
                _mm_storeu_ps(job.plane2 + at, row[t]);
                for (float* c : job.colour) {
                    const __m128 size = _mm_and_ps(_mm_loadu_ps(c + at), magnitude);
                    finite = _mm_and_ps(finite, _mm_cmp_ps(size, infinity, _CMP_LT_OQ));
                }
            }
        }
    return _mm_movemask_ps(finite) == 0xf;
}

}  // namespace

bool colourSteps(const ColourSteps& job, int iy0, int iy1) {
    return colourStepsInTiles(job, iy0, iy1, {colourStep, planeTwo});
}

}  // namespace diffraction::field::avx2

#include "kernels/avx2/end_avx2.h"
