// CALC_FIELD: the plain loops' results, bit for bit, from the fast computation of
// kernels/field_fast.h. Chunks of points go to the threads; everything whose order matters (the
// sum of intensities, the writes into SCR, the counters) stays on this thread, in order.
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "core/diffraction.h"
#include "kernels/field_fast.h"
#include "state/checked.h"

namespace diffraction {

namespace {

// Groups of four points handed to a thread at a time: about eight chunks a thread, within these
// bounds. Every chunk costs an atomic step that all threads contend for, and below the lower
// bound starting another thread costs more than it saves.
constexpr std::size_t kMinChunkGroups = 16;
constexpr std::size_t kMaxChunkGroups = 64;
constexpr std::size_t kMaxChunks = (201 * 201 / 4 + 1 + kMinChunkGroups - 1) / kMinChunkGroups;

// Kept between calls, one set per calling thread, so a white-light run allocates once.
struct FieldBuffers {
    std::vector<double> px, py, sx, sy;
    std::vector<float> intensity;
    // Chunk k of the current call is finished when done[k] == generation.
    std::array<std::atomic<std::uint32_t>, kMaxChunks> done{};
    std::uint32_t generation = 0;
};
FieldBuffers& fieldBuffers() {
    thread_local FieldBuffers buffers;
    return buffers;
}

// Walks the sampled points in the order of the plain loops (X outer, Y inner) from point p,
// giving each one's offset from SCR(0, 0, plane).
class PointWalk {
public:
    PointWalk(std::size_t p, int side, int step, std::ptrdiff_t rowStride)
        : side_(side),
          step_(step),
          rowStride_(rowStride),
          ix_(static_cast<int>(p / side)),
          iy_(static_cast<int>(p % side)) {}
    std::ptrdiff_t at() const {
        return static_cast<std::ptrdiff_t>(ix_) * step_ + rowStride_ * iy_ * step_;
    }
    void next() {
        if (++iy_ == side_) iy_ = 0, ++ix_;
    }

private:
    int side_, step_;
    std::ptrdiff_t rowStride_;
    int ix_, iy_;
};

}  // namespace

void Diffraction::CALC_FIELD() {
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD_REFERENCE();
        return;
    }
    readFieldSettings();

    const std::int16_t step = S.HS;
    const std::int16_t count = S.KIST;
    // More sources than IST holds: the plain loops raise at the first point.
    if (count > S.IST.bounds[0].hi) {
        CALC_FIELD_REFERENCE();
        return;
    }
    const int sources = std::max<int>(count, 0);
    const int side = 200 / step + 1;
    const std::size_t points = static_cast<std::size_t>(side) * side;
    const std::size_t groups = (points + 3) / 4;

    FieldBuffers& b = fieldBuffers();
    b.px.resize(4 * groups);
    b.py.resize(4 * groups);
    b.intensity.resize(4 * groups);
    b.sx.resize(sources);
    b.sy.resize(sources);
    field::FieldJob job;
    for (int n = 0; n < sources; ++n) {
        b.sx[n] = S.IST(n + 1, 1);
        b.sy[n] = S.IST(n + 1, 2);
    }
    if (sources > 0) {
        const auto [sxMin, sxMax] = std::minmax_element(b.sx.begin(), b.sx.end());
        const auto [syMin, syMax] = std::minmax_element(b.sy.begin(), b.sy.end());
        job.sxMin = *sxMin, job.sxMax = *sxMax, job.syMin = *syMin, job.syMax = *syMax;
    }
    job.px = b.px.data();
    job.py = b.py.data();
    job.points = points;
    job.sx = b.sx.data();
    job.sy = b.sy.data();
    job.count = sources;
    job.L2 = S.L2;
    job.T = S.T;
    job.intensity = b.intensity.data();

    const bool avx2 = fieldPath == FieldPath::Auto && field::avx2Supported();
    float* plane2 = &S.SCR(0, 0, 2);
    const float* plane1 = &S.SCR(0, 0, 1);
    const float* plane3 = &S.SCR(0, 0, 3);
    const std::ptrdiff_t rowStride = &S.SCR(0, 1, 1) - plane1;  // from Y to Y + 1
    const std::size_t maxThreads = static_cast<std::size_t>(omp_get_max_threads());
    const std::size_t chunkGroups =
        std::clamp(groups / (8 * maxThreads), kMinChunkGroups, kMaxChunkGroups);
    const std::size_t chunks = (groups + chunkGroups - 1) / chunkGroups;
    const int threads = static_cast<int>(std::min(chunks, maxThreads));

    // The sum of intensities is taken in the order of the points by this thread (number 0 of
    // the team), chunk by chunk as the chunks before are finished; float addition gives the bits
    // of the plain loops' rounded double sum (53 >= 2 * 24 + 2 makes the double rounding
    // harmless), and it cannot overflow: intensities stay below 2 * 1000^2.
    const std::uint32_t finished = ++b.generation;
    float total = 0;
    std::size_t taken = 0;
    auto takeFinishedChunks = [&] {
        float sum = total;  // a local: the shared `total` would go through memory at each step
        for (; taken < chunks && b.done[taken].load(std::memory_order_acquire) == finished;
             ++taken) {
            const std::size_t end = std::min(4 * (taken + 1) * chunkGroups, points);
            for (std::size_t p = 4 * taken * chunkGroups; p < end; ++p) sum += b.intensity[p];
        }
        total = sum;
    };

    // Chunks are handed out as threads come free, so a thread that meets slow points or that
    // the system holds back delays the others by about one chunk. Then the intensities go into
    // SCR, a row of Y at a time, so the stores run along memory; the order of these writes does
    // not matter. When a phase was not finite they are left to the plain loops, replayed, which
    // write them up to the point where they raise the error.
    bool ok = true;
    std::int64_t recomputed = 0, libm = 0;
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(dynamic, 1) reduction(&& : ok) reduction(+ : recomputed, libm)
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(groups, g0 + chunkGroups);
            const std::size_t end = std::min(4 * g1, points);
            PointWalk walk(4 * g0, side, step, rowStride);
            for (std::size_t p = 4 * g0; p < end; ++p, walk.next()) {
                b.px[p] = plane1[walk.at()];
                b.py[p] = plane3[walk.at()];
            }
            if (g1 == groups)
                for (std::size_t p = points; p < 4 * groups; ++p) {
                    b.px[p] = b.px[points - 1];
                    b.py[p] = b.py[points - 1];
                }
            field::FieldTally tally;
            ok = (avx2 ? field::fieldBlockAvx2(job, g0, g1, tally, seam)
                       : field::fieldBlockPortable(job, 4 * g0, end, tally)) &&
                 ok;
            recomputed += tally.recomputed;
            libm += tally.libm;
            b.done[chunk].store(finished, std::memory_order_release);
            if (omp_get_thread_num() == 0) takeFinishedChunks();
        }
        if (ok) {  // the reduced value, complete at the end of the loop above
#pragma omp for schedule(static)
            for (int iy = 0; iy < side; ++iy)
                for (int ix = 0; ix < side; ++ix)
                    plane2[static_cast<std::ptrdiff_t>(ix) * step + rowStride * iy * step] =
                        b.intensity[static_cast<std::size_t>(ix) * side + iy];
        }
    }

    field::FieldStats stats;
    stats.evaluations = static_cast<std::int64_t>(points) * sources;
    stats.recomputed = recomputed;
    stats.libm = libm;
    stats.threads = threads;
    stats.avx2 = avx2;
    if (!ok) {
        // A phase is not finite: the plain loops raise the error at the point where it occurs,
        // with the counters and the intensities written so far as they leave them.
        stats.replayed = true;
        field::setLastFieldStats(stats);
        CALC_FIELD_REFERENCE();
        return;
    }
    field::setLastFieldStats(stats);
    takeFinishedChunks();
    S.TOTAL_MS = total;

    // The counters as the plain loops leave them: past the last point, after its last source.
    S.X = static_cast<std::int16_t>(side * step);
    S.Y = static_cast<std::int16_t>(side * step);
    S.NIST = static_cast<std::int16_t>(sources + 1);
    S.totSin = 0;
    S.totCos = 0;
    if (sources > 0) {
        const field::PointResult last = field::fieldPoint(job, points - 1);
        S.totSin = last.totSin;
        S.totCos = last.totCos;
        S.R2 = last.R2;
    }
    finishField();
}

}  // namespace diffraction
