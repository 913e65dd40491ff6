// One step of a white-light run: from a block of steps computed ahead when everything the step
// reads is what the block assumed, else CALC_FIELD and the colour sums as they are.
//
// Blocks grow as the run goes on undisturbed, 1, 2, 4, … steps, the block of one being a single
// step: the first event point comes after one step's work, and a run that a nested run ends
// early has computed at most as much ahead as it has used. A block is sized so that it keeps the
// window from its events no longer than the larger of shortestGap and twice a single step
// (core/block_size.h).
//
// A step taken from a block sets the scalars as the plain loops leave them at once; its
// intensities reach SCR plane 2 and COL only when something can read them (settle), so that an
// undisturbed run meets its threads once per block rather than once per step. Errors come where
// the plain loops raise them, with what they leave: a step whose colour sums could raise (a row
// outside RAD, a weight that could overflow them) is taken as the plain loops take it, and after
// the state was settled for something outside the run, which may have made a sum infinite, the
// next step's sums are made at once.
#include "core/white_light.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/block_runner.h"
#include "core/diffraction.h"
#include "core/field_settings.h"
#include "core/work_space.h"
#include "kernels/kernels.h"
#include "parallel/parallel.h"
#include "state/checked.h"

namespace diffraction {

float nextFrequency(float F) { return single(F + 5.0, "частота"); }

std::string frequencyText(float F) { return detail::describe(static_cast<double>(F) / 5); }

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether the colour sums of the step that S stands at cannot raise, given sums that are finite
// before it: its row lies in RAD, and what it adds stays below 2^101. Intensities are at most
// 2 KIST^2 (a float sum of KIST terms within [-1, 1] stays within [-KIST, KIST]), so a step adds
// at most that times |Y_RAD| times the row's largest weight, up to roundings of 2^-52; added to a
// finite float (at most 2^128 - 2^104), less than 2^102 keeps the double sum below
// 2^128 - 2^103, where a float rounds to infinity. NaN weights fail the test.
bool stepCannotRaise(const State& S) {
    if (S.NRAD < S.RAD.bounds[0].lo || S.NRAD > S.RAD.bounds[0].hi) return false;
    double weight = 0;
    for (int c = 1; c <= 3; ++c)
        weight = std::max(weight, std::abs(static_cast<double>(S.RAD(S.NRAD, c))));
    const double added = 2.0 * S.KIST * S.KIST * std::abs(static_cast<double>(S.Y_RAD)) * weight;
    return added < 0x1p101;
}

}  // namespace

// The wave numbers of the next `wanted` steps from the present one, whose settings S holds: those
// the run will write into the frequency field, one step per 5 of F while F stays within range.
int Diffraction::planSteps(int wanted, double* T) const {
    T[0] = S.T;
    int steps = 1;
    for (float F = S.F; steps < wanted;) {
        F = static_cast<float>(F + 5.0);
        if (!(F <= kLastFrequency)) break;
        T[steps++] = waveNumber(frequencyText(F));
    }
    return steps;
}

// Whether the next block of the run `owner` can go on from the rotation the block before left:
// that block belongs to this run, all its steps were taken, and it read what the next one reads.
bool Diffraction::canGoOn(std::uint64_t owner) {
    field::Block& b = work_->white.block;
    if (!(b.owner == owner && b.carried && b.next == b.steps && b.sameInputs(S))) return false;
    b.touched = false;  // the coordinate planes were compared, and are the same
    return true;
}

// Computes the block of up to `wanted` steps from the present one. False, with the block owned by
// nobody, when it cannot be made.
bool Diffraction::computeBlock(int wanted, std::uint64_t owner) {
    field::WhiteLightWork& w = work_->white;
    field::Block& b = w.block;
    // A nested run's blocks belong to that run. prepareSteps checks that the argument covers the
    // wave numbers from the block before's last one on, else the block starts anew.
    const bool resume = canGoOn(owner);
    b.owner = 0;
    b.carried = false;
    const int count = S.KIST;
    // Beyond 181 the closing mean's HS·HS overflows; the plain loops raise there.
    if (count < 1 || count > S.IST.bounds[0].hi || S.HS > 181) return false;

    field::StepsJob job;
    job.steps = planSteps(wanted, job.T);
    job.count = count;
    job.L2 = S.L2;
    const field::Grid grid(S.HS);
    if (w.carries(count, grid.groups)) job.carry = w.carry.data();
    if (resume && job.carry) {
        job.resume = true;
        job.carriedT = b.T[b.steps - 1];
        job.carriedTmax = b.carriedTmax;
        job.rotations = b.rotations;
    }
    if (!field::prepareSteps(job)) {
        if (!job.resume) return false;
        job.resume = false;  // not the continuation: an accurate start
        if (!field::prepareSteps(job)) return false;
    }

    w.px.resize(4 * grid.groups);
    w.py.resize(4 * grid.groups);
    w.sources.gather(S, count);
    job.sx = w.sources.x.data();
    job.sy = w.sources.y.data();
    job.sxMin = w.sources.xMin, job.sxMax = w.sources.xMax;
    job.syMin = w.sources.yMin, job.syMax = w.sources.yMax;
    job.px = w.px.data();
    job.py = w.py.data();
    job.points = grid.points;
    job.stride = 4 * grid.groups;

    const int K = job.steps;
    const std::size_t chunkGroups =
        grid.chunkGroups(parallel::maxThreads(), std::max(1, 16 / K), 64);
    const std::size_t chunks = (grid.groups + chunkGroups - 1) / chunkGroups;

    // The sums of intensities in the order of the points; float addition gives the bits of the
    // plain loops' rounded double sums.
    field::ChunkResults& results = w.results;
    results.reset(chunks);
    float total[field::kMaxBlockSteps] = {};
    // Going on, the block before gathered the same points.
    bool gathered = job.resume;
    // A runner computes the block while this thread brings SCR plane 2 and COL up to date for
    // the steps taken from the block before, whose intensities it still reads: the runner's go
    // to the other buffer. If that raises, the block is dropped and the error is the one the
    // steps raise without a runner.
    field::StepsJob fresh = job;
    bool started = false;
    if (blockRunner) {
        if (!gathered) field::gatherPoints(S, grid, 0, 4 * grid.groups, w.px.data(), w.py.data());
        gathered = true;
        // A runner has none of this program's memory: it gets the block from an accurate start.
        fresh.carry = nullptr;
        fresh.resume = false;
        if (field::prepareSteps(fresh)) {
            w.spare.resize(fresh.stride * K);
            fresh.intensity = w.spare.data();
            started = field::startBlockElsewhere(*blockRunner, fresh, grid);
        }
    }
    try {
        applySteps();
    } catch (...) {
        if (started) blockRunner->abandon();
        throw;
    }
    const bool elsewhere =
        started && field::finishBlockElsewhere(*blockRunner, fresh, grid, results, total);
    if (elsewhere) {
        job = fresh;
        std::swap(b.intensity, w.spare);
    } else {
        b.intensity.resize(job.stride * K);
        job.intensity = b.intensity.data();
    }
    b.stride = job.stride;
    w.chunks.run(
        elsewhere ? 0 : chunks,
        [&](std::size_t chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(grid.groups, g0 + chunkGroups);
            if (!gathered) field::gatherPoints(S, grid, 4 * g0, 4 * g1, w.px.data(), w.py.data());
            field::FieldTally& tally = results.tallies[chunk];
            results.ok[chunk] = kernels->stepsBlock(job, g0, g1, tally, seam);
        },
        [&](std::size_t chunk) {
            const std::size_t p0 = 4 * chunk * chunkGroups;
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            field::addInPointOrder(job, p0, end, total);
        });
    if (!results.allOk()) return false;

    // What the last point leaves in the counters, step by step, with the C library.
    field::FieldJob last;
    last.px = &w.px[grid.points - 1];
    last.py = &w.py[grid.points - 1];
    last.points = 1;
    last.sx = job.sx;
    last.sy = job.sy;
    last.count = count;
    last.L2 = job.L2;
    for (int k = 0; k < K; ++k) {
        last.T = job.T[k];
        const field::PointResult r = field::fieldPoint(last, 0);
        b.lastSin[k] = r.totSin;
        b.lastCos[k] = r.totCos;
        b.lastR2[k] = r.R2;
    }
    // Whole arrays: the steps beyond K hold zeros in both and are never read.
    std::copy(std::begin(total), std::end(total), b.total);
    std::copy(std::begin(job.T), std::end(job.T), b.T);
    b.snapshot(S);
    b.steps = K;
    b.next = 0;
    b.applied = 0;
    b.owner = owner;
    // A block computed elsewhere leaves its rotation there: the next one starts anew.
    b.carried = job.carry != nullptr && !elsewhere;
    b.rotations = (job.resume ? job.rotations + 1 : 0) + K - 1;
    b.carriedTmax = field::largestWaveNumber(job);
    field::WhiteLightStats& stats = w.stats;
    stats.blocks += 1;
    stats.resumedBlocks += job.resume ? 1 : 0;
    if (!elsewhere) stats.kernels = kernels->name;
    stats.evaluations += static_cast<std::int64_t>(grid.points) * count * K;
    const field::FieldTally tally = results.total();
    stats.recomputed += tally.recomputed;
    stats.libm += tally.libm;
    return true;
}

// The held block's next step, as CALC_FIELD and the colour sums leave the scalars; its
// intensities wait for applySteps.
void Diffraction::takeStep() {
    field::Block& b = work_->white.block;
    const int k = b.next;
    const std::int16_t step = S.HS;
    S.X = S.Y = static_cast<std::int16_t>((200 / step + 1) * step);
    S.NIST = static_cast<std::int16_t>(S.KIST + 1);
    S.totSin = b.lastSin[k];
    S.totCos = b.lastCos[k];
    S.R2 = b.lastR2[k];
    S.TOTAL_MS = b.total[k];
    finishField();
    b.weight[k] = S.Y_RAD;
    for (int c = 0; c < 3; ++c) b.rad[k][c] = static_cast<float>(S.RAD(S.NRAD, c + 1));
    ++b.next;
}

// SCR plane 2 and COL as the plain loops leave them after the steps taken: COL(X, Y, c) =
// SCR(X, Y, 2) * Y_RAD * RAD(NRAD, c) + COL(X, Y, c) for each step in turn, in double from left
// to right and stored single, and plane 2 the last step's intensities.
void Diffraction::applySteps() {
    field::Block& b = work_->white.block;
    if (b.applied == b.next) return;
    const field::Grid grid(b.HS);
    const int k0 = b.applied, k1 = b.next;
    b.applied = k1;
    float* plane2 = &S.SCR(0, 0, 2);
    float* col[3] = {&S.COL(0, 0, 1), &S.COL(0, 0, 2), &S.COL(0, 0, 3)};
    const float* intensity = b.intensity.data();
    const std::size_t stride = b.stride;
    double weight[field::kMaxBlockSteps];
    float rad[field::kMaxBlockSteps][3];
    std::copy(b.weight, b.weight + k1, weight);
    std::copy(&b.rad[0][0], &b.rad[0][0] + 3 * k1, &rad[0][0]);
    // Eight rows of Y at a time, step by step: the rows' sums stay in the cache from one step to
    // the next, and each point's intensity of a step is read beside its neighbours'. A sum that
    // is not finite stays so, so the last one tells.
    constexpr int kRows = 8;
    const int side = grid.side, step = grid.step;
    const std::size_t pieces = static_cast<std::size_t>((side + kRows - 1) / kRows);
    std::vector<char> finite(pieces, 1);
    parallel::forEach(pieces, [&](std::size_t piece) {
        const int iy0 = static_cast<int>(piece) * kRows;
        const int iy1 = std::min(side, iy0 + kRows);
        float* const red = col[0];
        float* const green = col[1];
        float* const blue = col[2];
        for (int k = k0; k < k1; ++k) {
            const double w = weight[k];
            const float r = rad[k][0], g = rad[k][1], bl = rad[k][2];
            for (int iy = iy0; iy < iy1; ++iy) {
                const float* in = intensity + k * stride + iy;
                std::size_t i = static_cast<std::size_t>(field::Grid::kRow * iy * step);
                for (int ix = 0; ix < side; ++ix, i += step) {
                    const double scaled = static_cast<double>(in[ix * side]) * w;
                    red[i] = static_cast<float>(scaled * r + red[i]);
                    green[i] = static_cast<float>(scaled * g + green[i]);
                    blue[i] = static_cast<float>(scaled * bl + blue[i]);
                }
            }
        }
        const float* last = intensity + (k1 - 1) * stride;
        bool ok = true;
        for (int ix = 0; ix < side; ++ix)
            for (int iy = iy0; iy < iy1; ++iy) {
                const std::size_t i =
                    static_cast<std::size_t>(ix * step + field::Grid::kRow * iy * step);
                plane2[i] = last[ix * side + iy];
                for (int c = 0; c < 3; ++c) ok = ok && std::isfinite(col[c][i]);
            }
        finite[piece] = ok;
    });
    field::checkColourSums(finite);
}

void Diffraction::settle() {
    ++work_->white.settles;
    work_->white.block.touched = true;
    applySteps();
}

double Diffraction::now() const { return clock ? clock() : steadySeconds(); }

void Diffraction::whiteLightStep(field::RunAhead& run) {
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD();
        accumulateColours();
        return;
    }
    readFieldSettings();  // raises what CALC_FIELD would raise, before anything else is written
    field::WhiteLightWork& w = work_->white;
    field::Block& b = w.block;
    bool ahead = false;
    if (b.owner == run.id && b.next < b.steps) {
        ahead = b.matches(S) && stepCannotRaise(S);
        if (ahead) b.touched = false;  // the coordinate planes were compared, and are the same
    } else if (run.nextSteps > 1 || canGoOn(run.id)) {
        // Where the block before left its rotation, even a block of one step costs less than a
        // single step: it has no accurate start. Without this, a core that another program
        // shares, where a block of two from an accurate start exceeds the gap, made the run
        // alternate single steps and such blocks, dropping the rotation at every single step.
        // The steps taken from the block before, whose results this one replaces (with a runner,
        // the block brings them up to date while the runner computes).
        if (!blockRunner) applySteps();
        const double start = now();
        ahead = stepCannotRaise(S) && computeBlock(run.nextSteps, run.id);
        if (ahead) {
            const double seconds = now() - start;
            w.stats.longestBlockSeconds = std::max(w.stats.longestBlockSeconds, seconds);
            run.times.block(b.steps, seconds);
            run.nextSteps = field::nextBlockSteps(run.times, shortestGap);
        }
    }
    if (!ahead) {
        // Something a block assumed has changed, no block is held, or the step could raise:
        // this is a single step, at what one step costs, and the next block takes two.
        applySteps();
        b.owner = 0;
        const double start = now();
        CALC_FIELD();
        accumulateColours();
        run.finiteAt = w.settles;
        run.times.single(now() - start);
        run.nextSteps = field::nextBlockSteps(run.times, shortestGap);
        ++w.stats.stepsSingle;
        return;
    }
    ++w.stats.stepsAhead;
    takeStep();
    if (run.finiteAt != w.settles) {
        // COL may have been changed from outside since its sums were last found finite: the
        // step's sums are made now, and raise here as the plain loops' would.
        applySteps();
        run.finiteAt = w.settles;
    }
}

}  // namespace diffraction
