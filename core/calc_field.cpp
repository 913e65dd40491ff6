// CALC_FIELD: the plain loops' results, bit for bit, from the fast computation of
// kernels/field_fast.h. Chunks of points go to the team; the sum of intensities is taken on this
// thread in the order of the points, and the counters are set here as the plain loops leave them.
#include <algorithm>
#include <cstring>

#include "core/diffraction.h"
#include "core/field_settings.h"
#include "core/work_space.h"
#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "parallel/parallel.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction {

namespace {

// The job of the whole grid: the sources gathered, the buffers sized.
field::FieldJob prepareJob(const State& S, field::FieldWork& w, const field::Grid& grid,
                           int sources) {
    w.px.resize(4 * grid.groups);
    w.py.resize(4 * grid.groups);
    w.intensity.resize(4 * grid.groups);
    w.saved.resize(grid.points);
    w.sources.gather(S, sources);
    field::FieldJob job;
    w.sources.into(job);
    job.px = w.px.data();
    job.py = w.py.data();
    job.points = grid.points;
    job.L2 = S.L2;
    job.T = S.T;
    job.intensity = w.intensity.data();
    return job;
}

// The chunks on the team, each writing its intensities into SCR plane 2 (the order of these
// writes does not matter) and keeping what stood there: when a phase was not finite the plain
// loops are replayed from the old values, and they write the points up to the one where they
// raise. The sum of intensities in the order of the points: float addition gives the bits of the
// plain loops' rounded double sum (53 >= 2 * 24 + 2 makes the double rounding harmless), and it
// cannot overflow: intensities stay below 2 * 1000^2.
float runChunks(State& S, field::FieldWork& w, const field::Grid& grid, const field::FieldJob& job,
                const field::Kernels& kernels, const field::KernelSeam* seam,
                std::size_t chunkGroups, std::size_t chunks) {
    float* plane2 = &S.SCR(0, 0, 2);
    field::ChunkResults& results = w.results;
    results.reset(chunks);
    float total = 0;
    w.chunks.run(
        chunks,
        [&](std::size_t chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(grid.groups, g0 + chunkGroups);
            const std::size_t end = std::min(4 * g1, grid.points);
            field::gatherPoints(S, grid, 4 * g0, 4 * g1, w.px.data(), w.py.data());
            if (!kernels.fieldBlock(job, g0, g1, results.tallies[chunk], seam)) return;
            grid.eachPoint(4 * g0, end, [&](std::size_t p, std::ptrdiff_t at) {
                w.saved[p] = plane2[at];
                plane2[at] = w.intensity[p];
            });
            results.ok[chunk] = 1;
        },
        [&](std::size_t chunk) {
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            float sum = total;  // a local: the captured `total` would go through memory
            for (std::size_t p = 4 * chunk * chunkGroups; p < end; ++p) sum += w.intensity[p];
            total = sum;
        });
    return total;
}

// SCR plane 2 as it was where the chunks that succeeded wrote it.
void restorePlane2(State& S, const field::FieldWork& w, const field::Grid& grid,
                   std::size_t chunkGroups) {
    float* plane2 = &S.SCR(0, 0, 2);
    for (std::size_t chunk = 0; chunk < w.results.ok.size(); ++chunk) {
        if (!w.results.ok[chunk]) continue;
        const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
        grid.eachPoint(4 * chunk * chunkGroups, end,
                       [&](std::size_t p, std::ptrdiff_t at) { plane2[at] = w.saved[p]; });
    }
}

// The counters as the plain loops leave them: past the last point, after its last source.
void leaveCounters(State& S, const field::FieldJob& job, int sources) {
    S.X = pastTheGrid(S.HS);
    S.Y = pastTheGrid(S.HS);
    S.NIST = add<std::int16_t>(static_cast<std::int16_t>(sources), 1);
    S.totSin = 0;
    S.totCos = 0;
    if (sources > 0) {
        const field::PointResult last = field::fieldPoint(job, job.points - 1);
        S.totSin = last.totSin;
        S.totCos = last.totCos;
        S.R2 = last.R2;
    }
}

// Whether the last computation's memo holds the field that S asks for now: every input the same
// bits, the same kernels and team, and SCR plane 2 what it wrote at every point of the grid.
// Coordinates are compared as the doubles the kernels read (a successful computation read no
// NaN, and the sign of a zero is squared away).
bool memoHolds(const State& S, const field::FieldWork& w, const field::Grid& grid,
               const field::Kernels* kernels, int threads) {
    const field::FieldMemo& m = w.memo;
    if (!m.valid || m.kernels != kernels || m.threads != threads || m.HS != S.HS ||
        m.KIST != S.KIST || std::memcmp(&m.T, &S.T, sizeof S.T) != 0 ||
        std::memcmp(&m.L2, &S.L2, sizeof S.L2) != 0)
        return false;
    for (int n = 0; n < S.KIST; ++n)
        if (std::memcmp(&m.ist[2 * n], &S.IST(n + 1, 1), sizeof(float)) != 0 ||
            std::memcmp(&m.ist[2 * n + 1], &S.IST(n + 1, 2), sizeof(float)) != 0)
            return false;
    const float* plane1 = &S.SCR(0, 0, 1);
    const float* plane2 = &S.SCR(0, 0, 2);
    const float* plane3 = &S.SCR(0, 0, 3);
    // Sixteen columns at a time, row by row: a row's sixteen values share a cache line, and the
    // points' sixteen runs in px, py and intensity each go on from one row to the next.
    constexpr int kColumns = 16;
    for (int ix0 = 0; ix0 < grid.side; ix0 += kColumns) {
        const int ix1 = std::min(grid.side, ix0 + kColumns);
        for (int iy = 0; iy < grid.side; ++iy)
            for (int ix = ix0; ix < ix1; ++ix) {
                const std::size_t p = static_cast<std::size_t>(ix) * grid.side + iy;
                const std::ptrdiff_t at = ix * grid.step + kGridRow * iy * grid.step;
                if (static_cast<double>(plane1[at]) != w.px[p] ||
                    static_cast<double>(plane3[at]) != w.py[p] ||
                    std::memcmp(&plane2[at], &w.intensity[p], sizeof(float)) != 0)
                    return false;
            }
    }
    return true;
}

// After a computation that raised nothing: what it read and what it left but plane 2.
void remember(const State& S, field::FieldWork& w, const field::Kernels* kernels, int threads,
              float total) {
    field::FieldMemo& m = w.memo;
    m.kernels = kernels;
    m.threads = threads;
    m.T = S.T;
    m.L2 = S.L2;
    m.HS = S.HS;
    m.KIST = S.KIST;
    m.ist.resize(2 * static_cast<std::size_t>(std::max<int>(S.KIST, 0)));
    for (int n = 0; n < S.KIST; ++n) {
        m.ist[2 * n] = S.IST(n + 1, 1);
        m.ist[2 * n + 1] = S.IST(n + 1, 2);
    }
    m.total = total;
    m.X = S.X, m.Y = S.Y, m.NIST = S.NIST;
    m.totSin = S.totSin, m.totCos = S.totCos, m.R2 = S.R2;
    m.stats = w.last;
    m.valid = true;
}

// What the computation would leave again, plane 2 already holding it.
void leaveRemembered(State& S, field::FieldWork& w, int sources) {
    const field::FieldMemo& m = w.memo;
    S.TOTAL_MS = m.total;
    S.X = m.X, S.Y = m.Y, S.NIST = m.NIST;
    S.totSin = m.totSin, S.totCos = m.totCos;
    if (sources > 0) S.R2 = m.R2;
    w.last = m.stats;
    finishField(S);
}

}  // namespace

void Diffraction::CALC_FIELD() {
    settle();
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD_REFERENCE();
        return;
    }
    readFieldSettings(S, C);
    const std::int16_t count = S.KIST;
    // More sources than IST holds: the plain loops raise at the first point.
    if (count > S.IST.bounds[0].hi) {
        CALC_FIELD_REFERENCE();
        return;
    }
    const int sources = std::max<int>(count, 0);
    const field::Grid grid(S.HS);
    field::FieldWork& w = work_->field;
    const int maxThreads = parallel::maxThreads();
    if (!seam && memoHolds(S, w, grid, kernels, maxThreads)) {
        leaveRemembered(S, w, sources);
        return;
    }
    w.memo.valid = false;
    const field::FieldJob job = prepareJob(S, w, grid, sources);
    const std::size_t chunkGroups = grid.chunkGroups(maxThreads, 16, 64);
    const std::size_t chunks = (grid.groups + chunkGroups - 1) / chunkGroups;
    const float total = runChunks(S, w, grid, job, *kernels, seam, chunkGroups, chunks);

    field::FieldStats& stats = w.last;
    stats = {};
    stats.evaluations = static_cast<std::int64_t>(grid.points) * sources;
    const field::FieldTally tally = w.results.total();
    stats.recomputed = tally.recomputed;
    stats.libm = tally.libm;
    stats.threads = static_cast<int>(std::min<std::size_t>(chunks, maxThreads));
    stats.kernels = kernels->name;
    if (!w.results.allOk()) {
        // A phase is not finite: the plain loops raise the error at the point where it occurs,
        // with the counters and the intensities written so far as they leave them.
        restorePlane2(S, w, grid, chunkGroups);
        stats.replayed = true;
        CALC_FIELD_REFERENCE();
        return;
    }
    S.TOTAL_MS = total;
    leaveCounters(S, job, sources);
    if (!seam) remember(S, w, kernels, maxThreads, total);
    finishField(S);
}

}  // namespace diffraction
