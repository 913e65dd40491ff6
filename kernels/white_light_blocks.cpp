// What the white-light kernels of every implementation share: the block's preconditions and
// guard, the range test, and a group beyond the range step by step with the C library. The
// argument they serve stands in portable/white_light_portable.cpp.
#include "kernels/white_light_blocks.h"

#include <algorithm>
#include <cmath>

namespace diffraction::field {

namespace {
constexpr double kU = 0x1p-53;
constexpr double kLibraryError = 0x1p-48;  // what the argument allows the C library
}  // namespace

double largestWaveNumber(const StepsJob& job) {
    double Tmax = std::max(std::abs(job.delta), job.resume ? job.carriedTmax : 0.0);
    for (int k = 0; k < job.steps; ++k) Tmax = std::max(Tmax, job.T[k]);
    return Tmax;
}

// Whether every phase of the points [p, p + 4), and R2 times the step of the wave numbers, lies
// within the kernel's range: each distance is at most the one to the far corner of the sources'
// extent, and rounding is monotone. A point that is not finite fails too (both operands of the
// max are NaN), and so does every point when a source is not finite, as the extent is then NaN.
bool groupInRange(const StepsJob& job, std::size_t p, double Tmax) {
    // The larger of the two distances, b where either is NaN: the vector kernels' max.
    const auto larger = [](double a, double b) { return a > b ? a : b; };
    for (std::size_t i = p; i < p + 4; ++i) {
        const double dx = larger(std::abs(job.px[i] - job.sxMin), std::abs(job.sxMax - job.px[i]));
        const double dy = larger(std::abs(job.py[i] - job.syMin), std::abs(job.syMax - job.py[i]));
        const double phase = std::sqrt((dx * dx + dy * dy) + job.L2) * Tmax;
        if (!(phase <= kAccurateRange)) return false;
    }
    return true;
}

bool prepareSteps(StepsJob& job) {
    const int K = job.steps;
    if (K < 1 || K > kMaxBlockSteps || job.count < 1 || job.count > 1000) return false;
    for (int k = 0; k < K; ++k)
        if (!(job.T[k] >= 0.5 && job.T[k] <= kAccurateRange)) return false;
    // The wave numbers in turn, the carried one first when going on.
    double T[kMaxBlockSteps + 1];
    int n = 0;
    int first = 0;  // rotations from the accurate start to step 0
    if (job.resume) {
        if (!job.carry || job.rotations < 0 || job.rotations + K > kMaxRotations ||
            !(job.carriedT >= 0.5 && job.carriedT <= kAccurateRange))
            return false;
        T[n++] = job.carriedT;
        first = job.rotations + 1;
    }
    std::copy(job.T, job.T + K, T + n);
    n += K;
    job.delta = n > 1 ? T[1] - T[0] : 0;
    for (int k = 0; k + 1 < n; ++k) {
        if (!(T[k + 1] >= 0.51 * T[k] && T[k + 1] <= 1.96 * T[k])) return false;
        if (!(std::abs((T[k + 1] - T[k]) - job.delta) <= 0x1p-50)) return false;
    }
    int m = 0;
    while ((1 << m) < job.count + 1) ++m;
    const double U = std::ldexp(1.0, m - 53);
    for (int k = 0; k < K; ++k) {
        const double E = (3 + 6.5 * (first + k)) * kU + kLibraryError;
        job.guard[k] = (2 * E + 1.5 * U) * (1 + 0x1p-20);  // the factor covers this rounding
    }
    return true;
}

// A group beyond the kernel's range, step by step with the C library.
bool stepsGroupWithLibrary(const StepsJob& job, std::size_t p, FieldTally& tally) {
    FieldJob one;
    static_cast<PointsAndSources&>(one) = job;
    const std::size_t end = std::min(p + 4, job.points);
    for (int k = 0; k < job.steps; ++k) {
        one.T = job.T[k];
        for (std::size_t i = p; i < end; ++i) {
            const PointResult r = fieldPoint(one, i);
            if (!r.finite) return false;
            job.intensity[k * job.stride + i] = r.intensity;
        }
    }
    tally.libm += static_cast<std::int64_t>(end - p) * job.steps;
    return true;
}

void colourStepPlain(const ColourSteps& job, int k, int ix0, int ix1, int iy0, int iy1) {
    const double weight = job.weight[k];
    const float r = job.rad[k][0], g = job.rad[k][1], b = job.rad[k][2];
    float* const red = job.colour[0];
    float* const green = job.colour[1];
    float* const blue = job.colour[2];
    const std::ptrdiff_t step = job.step;
    for (int iy = iy0; iy < iy1; ++iy) {
        const float* in = job.intensity + k * job.stride + iy;
        std::ptrdiff_t i = (ix0 + kGridRow * iy) * step;
        for (int ix = ix0; ix < ix1; ++ix, i += step) {
            const double scaled = static_cast<double>(in[ix * job.side]) * weight;
            red[i] = static_cast<float>(scaled * r + red[i]);
            green[i] = static_cast<float>(scaled * g + green[i]);
            blue[i] = static_cast<float>(scaled * b + blue[i]);
        }
    }
}

bool planeTwoPlain(const ColourSteps& job, int ix0, int ix1, int iy0, int iy1) {
    const float* last = job.intensity + (job.k1 - 1) * job.stride;
    bool ok = true;
    for (int ix = ix0; ix < ix1; ++ix)
        for (int iy = iy0; iy < iy1; ++iy) {
            const std::ptrdiff_t i = (ix + kGridRow * iy) * job.step;
            job.plane2[i] = last[ix * job.side + iy];
            ok = ok && std::isfinite(job.colour[0][i]) && std::isfinite(job.colour[1][i]) &&
                 std::isfinite(job.colour[2][i]);
        }
    return ok;
}

bool colourStepsInTiles(const ColourSteps& job, int iy0, int iy1, const ColourTiles& tiles) {
    const int columns = job.step == 1 ? job.side / 4 * 4 : 0;
    const int rowsEnd = job.step == 1 ? iy0 + (iy1 - iy0) / 4 * 4 : iy0;
    for (int k = job.k0; k < job.k1; ++k) {
        tiles.step(job, k, iy0, rowsEnd, columns);
        colourStepPlain(job, k, columns, job.side, iy0, iy1);
        colourStepPlain(job, k, 0, columns, rowsEnd, iy1);
    }
    // Each part copies its share of plane 2 whatever the others found.
    const bool inTiles = tiles.planeTwo(job, iy0, rowsEnd, columns);
    const bool column = planeTwoPlain(job, columns, job.side, iy0, iy1);
    const bool rows = planeTwoPlain(job, 0, columns, rowsEnd, iy1);
    return inTiles && column && rows;
}

}  // namespace diffraction::field
