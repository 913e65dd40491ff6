// CALC_FIELD: the plain loops' results, bit for bit, from the fast computation of
// kernels/field_fast.h. Chunks of points go to the team; the sum of intensities is taken on this
// thread in the order of the points, and the counters are set here as the plain loops leave them.
#include <algorithm>

#include "core/diffraction.h"
#include "core/work_space.h"
#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "parallel/parallel.h"
#include "state/checked.h"

namespace diffraction {

void Diffraction::CALC_FIELD() {
    settle();
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD_REFERENCE();
        return;
    }
    readFieldSettings();

    const std::int16_t count = S.KIST;
    // More sources than IST holds: the plain loops raise at the first point.
    if (count > S.IST.bounds[0].hi) {
        CALC_FIELD_REFERENCE();
        return;
    }
    const int sources = std::max<int>(count, 0);
    const field::Grid grid(S.HS);
    field::FieldWork& w = work_->field;
    w.px.resize(4 * grid.groups);
    w.py.resize(4 * grid.groups);
    w.intensity.resize(4 * grid.groups);
    w.saved.resize(grid.points);
    w.sources.gather(S, sources);
    field::FieldJob job;
    job.px = w.px.data();
    job.py = w.py.data();
    job.points = grid.points;
    job.sx = w.sources.x.data();
    job.sy = w.sources.y.data();
    job.count = sources;
    job.sxMin = w.sources.xMin, job.sxMax = w.sources.xMax;
    job.syMin = w.sources.yMin, job.syMax = w.sources.yMax;
    job.L2 = S.L2;
    job.T = S.T;
    job.intensity = w.intensity.data();

    const field::Kernels& fast = *kernels;
    float* plane2 = &S.SCR(0, 0, 2);
    const int maxThreads = parallel::maxThreads();
    const std::size_t chunkGroups = grid.chunkGroups(maxThreads, 16, 64);
    const std::size_t chunks = (grid.groups + chunkGroups - 1) / chunkGroups;

    // Each chunk writes its intensities into SCR plane 2 (the order of these writes does not
    // matter) and keeps what stood there: when a phase was not finite the plain loops are
    // replayed from the old values, and they write the points up to the one where they raise.
    // The sum of intensities in the order of the points: float addition gives the bits of the
    // plain loops' rounded double sum (53 >= 2 * 24 + 2 makes the double rounding harmless), and
    // it cannot overflow: intensities stay below 2 * 1000^2.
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
            field::FieldTally& tally = results.tallies[chunk];
            if (!fast.fieldBlock(job, g0, g1, tally, seam)) return;
            for (std::size_t p = 4 * g0; p < end; ++p) {
                w.saved[p] = plane2[grid.at(p)];
                plane2[grid.at(p)] = w.intensity[p];
            }
            results.ok[chunk] = 1;
        },
        [&](std::size_t chunk) {
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            float sum = total;  // a local: the captured `total` would go through memory
            for (std::size_t p = 4 * chunk * chunkGroups; p < end; ++p) sum += w.intensity[p];
            total = sum;
        });

    field::FieldStats& stats = w.last;
    stats = {};
    stats.evaluations = static_cast<std::int64_t>(grid.points) * sources;
    const field::FieldTally tally = results.total();
    stats.recomputed = tally.recomputed;
    stats.libm = tally.libm;
    stats.threads = static_cast<int>(std::min<std::size_t>(chunks, maxThreads));
    stats.kernels = fast.name;
    if (!results.allOk()) {
        // A phase is not finite: the plain loops raise the error at the point where it occurs,
        // with the counters and the intensities written so far as they leave them.
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            if (!results.ok[chunk]) continue;
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            for (std::size_t p = 4 * chunk * chunkGroups; p < end; ++p)
                plane2[grid.at(p)] = w.saved[p];
        }
        stats.replayed = true;
        CALC_FIELD_REFERENCE();
        return;
    }
    S.TOTAL_MS = total;

    // The counters as the plain loops leave them: past the last point, after its last source.
    S.X = static_cast<std::int16_t>(grid.side * grid.step);
    S.Y = static_cast<std::int16_t>(grid.side * grid.step);
    S.NIST = static_cast<std::int16_t>(sources + 1);
    S.totSin = 0;
    S.totCos = 0;
    if (sources > 0) {
        const field::PointResult last = field::fieldPoint(job, grid.points - 1);
        S.totSin = last.totSin;
        S.totCos = last.totCos;
        S.R2 = last.R2;
    }
    finishField();
}

}  // namespace diffraction
