#include "core/work_space.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "state/error.h"

namespace diffraction::field {

std::size_t Grid::chunkGroups(int threads, std::size_t lo, std::size_t hi) const {
    return std::clamp<std::size_t>(groups / (8 * static_cast<std::size_t>(threads)), lo, hi);
}

void Sources::gather(const State& S, int count) {
    x.resize(count);
    y.resize(count);
    for (int n = 0; n < count; ++n) {
        x[n] = S.IST(n + 1, 1);
        y[n] = S.IST(n + 1, 2);
    }
    if (count == 0) return;
    // A coordinate that is not finite makes the whole extent NaN, so that every point fails the
    // kernels' range test and goes through the C library, which meets the phase that is not
    // finite where the plain loops do. (The kernels' max and minmax_element keep or skip a NaN
    // depending on its place, so a NaN must not reach them among finite values.)
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(x.begin(), x.end(), finite) || !std::all_of(y.begin(), y.end(), finite)) {
        xMin = xMax = yMin = yMax = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    xMin = *x0, xMax = *x1, yMin = *y0, yMax = *y1;
}

void gatherPoints(const State& S, const Grid& grid, std::size_t first, std::size_t end, double* px,
                  double* py) {
    const float* plane1 = &S.SCR(0, 0, 1);
    const float* plane3 = &S.SCR(0, 0, 3);
    const std::size_t last = std::min(end, grid.points);
    grid.eachPoint(first, last, [&](std::size_t p, std::ptrdiff_t at) {
        px[p] = plane1[at];
        py[p] = plane3[at];
    });
    for (std::size_t p = std::max(last, first); p < end; ++p) {
        px[p] = px[grid.points - 1];
        py[p] = py[grid.points - 1];
    }
}

// reset fills the flags with 0, so a chunk that never reported counts as failed.
bool ChunkResults::allOk() const { return std::find(ok.begin(), ok.end(), 0) == ok.end(); }

FieldTally ChunkResults::total() const {
    FieldTally sum;
    for (const FieldTally& t : tallies) {
        sum.recomputed += t.recomputed;
        sum.libm += t.libm;
    }
    return sum;
}

void checkColourSums(const std::vector<char>& finite) {
    if (std::find(finite.begin(), finite.end(), 0) != finite.end())
        throw Error("переполнение суммы цвета");
}

namespace {
constexpr std::size_t kPlane = kGridRow * kGridRow;
// Compares bits, not values: a NaN equals itself, while 0 and -0 differ.
bool sameFloats(const float* a, const float* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}
}  // namespace

void Block::snapshot(const State& S) {
    L2 = S.L2;
    HS = S.HS;
    KIST = S.KIST;
    ist.resize(2 * static_cast<std::size_t>(KIST));
    for (int n = 0; n < KIST; ++n) {
        ist[2 * n] = S.IST(n + 1, 1);
        ist[2 * n + 1] = S.IST(n + 1, 2);
    }
    plane1.assign(&S.SCR(0, 0, 1), &S.SCR(0, 0, 1) + kPlane);
    plane3.assign(&S.SCR(0, 0, 3), &S.SCR(0, 0, 3) + kPlane);
    touched = false;
}

bool Block::matches(const State& S) const {
    return next < steps && std::memcmp(&S.T, &T[next], sizeof S.T) == 0 && sameInputs(S);
}

bool Block::sameInputs(const State& S) const {
    if (!sameFloats(&S.L2, &L2, 1) || S.HS != HS || S.KIST != KIST) return false;
    for (int n = 0; n < KIST; ++n)
        if (!sameFloats(&S.IST(n + 1, 1), &ist[2 * n], 1) ||
            !sameFloats(&S.IST(n + 1, 2), &ist[2 * n + 1], 1))
            return false;
    if (touched) {
        if (!sameFloats(&S.SCR(0, 0, 1), plane1.data(), kPlane) ||
            !sameFloats(&S.SCR(0, 0, 3), plane3.data(), kPlane))
            return false;
    }
    return true;
}

// Eight steps at a time keep eight sums in registers.
void addInPointOrder(const StepsJob& job, std::size_t p0, std::size_t end, float* total) {
    const int K = job.steps;
    // With 13 steps the passes cover 0 to 7, then 8 to 12. Totals carry over between calls, so
    // chunks must arrive in ascending point order.
    for (int k0 = 0; k0 < K; k0 += 8) {
        const int k1 = std::min(K, k0 + 8);
        float sum[8];
        for (int k = k0; k < k1; ++k) sum[k - k0] = total[k];
        for (std::size_t p = p0; p < end; ++p)
            for (int k = k0; k < k1; ++k) sum[k - k0] += job.intensity[k * job.stride + p];
        for (int k = k0; k < k1; ++k) total[k] = sum[k - k0];
    }
}

void WhiteLightWork::prepareCarry(int sources) {
    const std::size_t size =
        8 * Grid(1).groups * static_cast<std::size_t>(std::clamp(sources, 1, kCarriedSources));
    if (carry.size() < size) carry.assign(size, 0.0);
}

}  // namespace diffraction::field
