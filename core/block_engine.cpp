#include "core/block_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/block_runner.h"
#include "core/field_settings.h"
#include "parallel/parallel.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction::field {

// The wave numbers of the steps the run will take from the present one, whose settings S holds:
// those it will write into the frequency field, one step per 5 of F while F stays within range.
int BlockEngine::planSteps(int wanted, double* T, bool fromNext) const {
    int steps = 0;
    if (!fromNext) T[steps++] = S.T;
    for (float F = S.F; steps < wanted;) {
        F = static_cast<float>(F + 5.0);
        if (!(F <= kLastFrequency)) break;
        T[steps++] = waveNumber(frequencyText(F));
    }
    return steps;
}

bool BlockEngine::canGoOn(std::uint64_t owner) {
    Block& b = w.block;
    if (!(b.owner == owner && (b.carried || b.elsewhere != 0) && b.next == b.steps &&
          b.sameInputs(S)))
        return false;
    b.touched = false;  // the coordinate planes were compared, and are the same
    return true;
}

bool BlockEngine::compute(int wanted, std::uint64_t owner, const BlockKernels& with) {
    const Grid grid(S.HS);
    StepsJob job;
    if (!prepare(wanted, owner, job, grid)) return false;
    float total[kMaxBlockSteps] = {};
    bool elsewhere = false;
    if (!run(job, grid, with, total, elsewhere)) return false;
    record(job, grid, total, owner, elsewhere ? nullptr : with.kernels.name,
           elsewhere ? w.runnerBlocks : 0);
    return true;
}

bool BlockEngine::computeNextWhile(int wanted, std::uint64_t owner, const BlockKernels& with,
                                   const std::function<void()>& step) {
    const Grid grid(S.HS);
    StepsJob job;
    bool started = false;
    if (with.runner && prepare(wanted, owner, job, grid, true)) {
        gatherPoints(S, grid, 0, 4 * grid.groups, w.px.data(), w.py.data());
        started = startOnRunner(*with.runner, job, grid);
    }
    if (!started) {
        step();
        return false;
    }
    try {
        step();
    } catch (...) {
        with.runner->abandon();
        throw;
    }
    float total[kMaxBlockSteps] = {};
    if (!finishBlockElsewhere(*with.runner, job, grid, w.results, total) || !w.results.allOk())
        return false;
    std::swap(w.block.intensity, w.spare);
    w.block.stride = job.stride;
    record(job, grid, total, owner, nullptr, w.runnerBlocks);
    return true;
}

bool BlockEngine::prepare(int wanted, std::uint64_t owner, StepsJob& job, const Grid& grid,
                          bool fromNext) {
    Block& b = w.block;
    // A nested run's blocks belong to that run. prepareSteps checks that the argument covers the
    // wave numbers from the block before's last one on, else the block starts anew.
    const bool resume = canGoOn(owner);
    const bool here = resume && b.carried;
    runnersBefore_ = resume ? b.elsewhere : 0;
    b.owner = 0;
    b.carried = false;
    b.elsewhere = 0;
    const int count = S.KIST;
    // Beyond 181 the closing mean's HS·HS overflows; the plain loops raise there.
    if (count < 1 || count > S.IST.bounds[0].hi || S.HS > 181) return false;

    job.steps = planSteps(wanted, job.T, fromNext);
    job.count = count;
    job.L2 = S.L2;
    if (w.carries(count, grid.groups)) job.carry = w.carry.data();
    if (here && job.carry) {
        job.resume = true;
        job.carriedT = b.T[b.steps - 1];
        job.carriedTmax = b.carriedTmax;
        job.rotations = b.rotations;
    }
    if (!prepareSteps(job)) {
        if (!job.resume) return false;
        job.resume = false;  // not the continuation: an accurate start
        if (!prepareSteps(job)) return false;
    }

    w.px.resize(4 * grid.groups);
    w.py.resize(4 * grid.groups);
    w.sources.gather(S, count);
    w.sources.into(job);
    job.px = w.px.data();
    job.py = w.py.data();
    job.points = grid.points;
    job.stride = 4 * grid.groups;
    return true;
}

bool BlockEngine::run(StepsJob& job, const Grid& grid, const BlockKernels& with, float* total,
                      bool& elsewhere) {
    Block& b = w.block;
    // Going on, the block before gathered the same points.
    bool gathered = job.resume;
    // A runner computes the block while this thread brings SCR plane 2 and COL up to date for
    // the steps taken from the block before, whose intensities it still reads: the runner's go
    // to the other buffer. If that raises, the block is dropped and the error is the one the
    // steps raise without a runner.
    StepsJob fresh = job;
    bool started = false;
    if (with.runner) {
        if (!gathered) gatherPoints(S, grid, 0, 4 * grid.groups, w.px.data(), w.py.data());
        gathered = true;
        started = startOnRunner(*with.runner, fresh, grid);
    }
    try {
        applySteps();
    } catch (...) {
        if (started) with.runner->abandon();
        throw;
    }
    const std::size_t chunkGroups =
        grid.chunkGroups(parallel::maxThreads(), std::max(1, 16 / job.steps), 64);
    const std::size_t chunks = (grid.groups + chunkGroups - 1) / chunkGroups;
    ChunkResults& results = w.results;
    results.reset(chunks);
    elsewhere = started && finishBlockElsewhere(*with.runner, fresh, grid, results, total);
    if (elsewhere) {
        job = fresh;
        std::swap(b.intensity, w.spare);
    } else {
        b.intensity.resize(job.stride * job.steps);
        job.intensity = b.intensity.data();
    }
    b.stride = job.stride;
    // The sums of intensities in the order of the points; float addition gives the bits of the
    // plain loops' rounded double sums.
    w.chunks.run(
        elsewhere ? 0 : chunks,
        [&](std::size_t chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(grid.groups, g0 + chunkGroups);
            if (!gathered) gatherPoints(S, grid, 4 * g0, 4 * g1, w.px.data(), w.py.data());
            results.ok[chunk] =
                with.kernels.stepsBlock(job, g0, g1, results.tallies[chunk], with.seam);
        },
        [&](std::size_t chunk) {
            const std::size_t p0 = 4 * chunk * chunkGroups;
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            addInPointOrder(job, p0, end, total);
        });
    return results.allOk();
}

bool BlockEngine::startOnRunner(BlockRunner& runner, StepsJob& fresh, const Grid& grid) {
    // A runner has none of this program's memory: it goes on only from what its pieces kept.
    const Block& b = w.block;
    fresh.resume = runnersBefore_ != 0;
    if (fresh.resume) {
        fresh.carriedT = b.T[b.steps - 1];
        fresh.carriedTmax = b.carriedTmax;
        fresh.rotations = b.rotations;
    }
    // prepareSteps asks a job that goes on where its rotation is: the runner's pieces hold it.
    double theirs[8];
    fresh.carry = fresh.resume ? theirs : nullptr;
    bool prepared = prepareSteps(fresh);
    if (!prepared && fresh.resume) {
        fresh.resume = false;  // beyond what the argument covers from that start
        prepared = prepareSteps(fresh);
    }
    fresh.carry = nullptr;
    if (!prepared) return false;
    w.spare.resize(fresh.stride * fresh.steps);
    fresh.intensity = w.spare.data();
    const piece::Chain chain{++w.runnerBlocks, fresh.resume ? runnersBefore_ : 0};
    return startBlockElsewhere(runner, fresh, grid, chain);
}

void BlockEngine::record(const StepsJob& job, const Grid& grid, const float* total,
                         std::uint64_t owner, const char* kernels, std::uint64_t elsewhere) {
    Block& b = w.block;
    const int K = job.steps;
    // What the last point leaves in the counters, step by step, with the C library.
    FieldJob last;
    static_cast<PointsAndSources&>(last) = job;
    last.px = &w.px[grid.points - 1];
    last.py = &w.py[grid.points - 1];
    last.points = 1;
    for (int k = 0; k < K; ++k) {
        last.T = job.T[k];
        const PointResult r = fieldPoint(last, 0);
        b.lastSin[k] = r.totSin;
        b.lastCos[k] = r.totCos;
        b.lastR2[k] = r.R2;
    }
    // Whole arrays: the steps beyond K hold zeros in both and are never read.
    std::copy(total, total + kMaxBlockSteps, b.total);
    std::copy(std::begin(job.T), std::end(job.T), b.T);
    b.snapshot(S);
    b.steps = K;
    b.next = 0;
    b.applied = 0;
    b.owner = owner;
    // A block computed elsewhere leaves its rotation with the runner's pieces.
    b.carried = job.carry != nullptr;
    b.elsewhere = elsewhere;
    b.rotations = (job.resume ? job.rotations + 1 : 0) + K - 1;
    b.carriedTmax = largestWaveNumber(job);
    WhiteLightStats& stats = w.stats;
    stats.blocks += 1;
    stats.resumedBlocks += job.resume ? 1 : 0;
    if (kernels) stats.kernels = kernels;
    stats.evaluations += static_cast<std::int64_t>(grid.points) * job.count * K;
    const FieldTally tally = w.results.total();
    stats.recomputed += tally.recomputed;
    stats.libm += tally.libm;
}

void BlockEngine::takeStep() {
    Block& b = w.block;
    const int k = b.next;
    S.X = S.Y = pastTheGrid(S.HS);
    S.NIST = add<std::int16_t>(S.KIST, 1);
    S.totSin = b.lastSin[k];
    S.totCos = b.lastCos[k];
    S.R2 = b.lastR2[k];
    S.TOTAL_MS = b.total[k];
    finishField(S);
    b.weight[k] = S.Y_RAD;
    for (int c = 0; c < 3; ++c) b.rad[k][c] = static_cast<float>(S.RAD(S.NRAD, c + 1));
    ++b.next;
}

// COL(X, Y, c) = SCR(X, Y, 2) * Y_RAD * RAD(NRAD, c) + COL(X, Y, c) for each step taken in turn,
// in double from left to right and stored single, and plane 2 the last step's intensities.
void BlockEngine::applySteps() {
    Block& b = w.block;
    if (b.applied == b.next) return;
    const Grid grid(b.HS);
    ColourSteps job;
    job.intensity = b.intensity.data();
    job.stride = b.stride;
    job.side = grid.side;
    job.step = grid.step;
    job.k0 = b.applied;
    job.k1 = b.next;
    job.weight = b.weight;
    job.rad = b.rad;
    job.colour[0] = &S.COL(0, 0, 1);
    job.colour[1] = &S.COL(0, 0, 2);
    job.colour[2] = &S.COL(0, 0, 3);
    job.plane2 = &S.SCR(0, 0, 2);
    b.applied = b.next;
    // Eight rows of Y at a time, step by step: the rows' sums stay in the cache from one step to
    // the next. A sum that is not finite stays so, so the last one tells.
    constexpr int kRows = 8;
    const std::size_t pieces = static_cast<std::size_t>((grid.side + kRows - 1) / kRows);
    std::vector<char> finite(pieces, 1);
    parallel::forEach(pieces, [&](std::size_t piece) {
        const int iy0 = static_cast<int>(piece) * kRows;
        finite[piece] = kernels.colourSteps(job, iy0, std::min(grid.side, iy0 + kRows));
    });
    checkColourSums(finite);
}

// COL(X, Y, c) = SCR(X, Y, 2) * Y_RAD * RAD(NRAD, c) + COL(X, Y, c) at every sampled point, each
// product and sum in double from left to right and stored single, as the plain loops over X, Y and
// c would. Every element depends only on itself, so rows go to the team; the counters end where
// those loops leave them.
void BlockEngine::accumulateColours() {
    const std::int16_t step = S.HS;
    const double weight = S.Y_RAD;
    const float rad[3] = {static_cast<float>(S.RAD(S.NRAD, 1)),
                          static_cast<float>(S.RAD(S.NRAD, 2)),
                          static_cast<float>(S.RAD(S.NRAD, 3))};
    const float* scr = &S.SCR(0, 0, 2);
    float* col[3] = {&S.COL(0, 0, 1), &S.COL(0, 0, 2), &S.COL(0, 0, 3)};
    constexpr int kRows = 8;
    const int rows = gridSide(step);
    const std::size_t pieces = static_cast<std::size_t>((rows + kRows - 1) / kRows);
    std::vector<char> finite(pieces, 1);
    parallel::forEach(pieces, [&](std::size_t piece) {
        const int r1 = std::min(rows, static_cast<int>(piece + 1) * kRows);
        bool ok = true;
        for (int r = static_cast<int>(piece) * kRows; r < r1; ++r) {
            const int y = r * step;
            for (int x = 0; x <= kGridLast; x += step) {
                const std::size_t i = static_cast<std::size_t>(x + kGridRow * y);
                const double scaled = static_cast<double>(scr[i]) * weight;
                for (int c = 0; c < 3; ++c) {
                    const float sum = static_cast<float>(scaled * rad[c] + col[c][i]);
                    col[c][i] = sum;
                    ok = ok && std::isfinite(sum);
                }
            }
        }
        finite[piece] = ok;
    });
    checkColourSums(finite);
    S.X = pastTheGrid(step);
    S.Y = pastTheGrid(step);
}

}  // namespace diffraction::field
