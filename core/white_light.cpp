// One step of a white-light run: from a block of steps computed ahead when everything the step
// reads is what the block assumed, else CALC_FIELD and the colour sums as they are.
//
// Blocks grow as the run goes on undisturbed, 1, 2, 4, … steps, the block of one being a single
// step: the first event point comes after one step's work, and a run that a nested run ends
// early has computed at most as much ahead as it has used. A block is sized so that it keeps the
// window from its events no longer than the larger of shortestGap and twice a single step.
//
// A step taken from a block sets the scalars as the plain loops leave them at once; its
// intensities reach SCR plane 2 and COL only when something can read them (settle), so that an
// undisturbed run meets its threads once per block rather than once per step.
#include "core/white_light.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/block_runner.h"
#include "core/diffraction.h"
#include "core/field_settings.h"
#include "core/parallel.h"
#include "core/work_space.h"
#include "state/checked.h"

namespace diffraction {

float nextFrequency(float F) { return single(F + 5.0, "частота"); }

std::string frequencyText(float F) { return detail::describe(static_cast<double>(F) / 5); }

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// Computes the block of up to `wanted` steps from the present one. False, with the block owned by
// nobody, when it cannot be made.
bool Diffraction::computeBlock(int wanted, std::uint64_t owner, bool avx2) {
    field::WhiteLightWork& w = work_->white;
    field::Block& b = w.block;
    b.owner = 0;
    const int count = S.KIST;
    // Beyond 181 the closing mean's HS·HS overflows; the plain loops raise there.
    if (count < 1 || count > S.IST.bounds[0].hi || S.HS > 181) return false;

    field::StepsJob job;
    job.steps = planSteps(wanted, job.T);
    job.count = count;
    job.L2 = S.L2;
    if (!field::prepareSteps(job)) return false;

    const field::Grid grid(S.HS);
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
    b.stride = 4 * grid.groups;
    b.intensity.resize(b.stride * job.steps);
    job.intensity = b.intensity.data();
    job.stride = b.stride;

    const int K = job.steps;
    const std::size_t chunkGroups =
        grid.chunkGroups(parallel::maxThreads(), std::max(1, 16 / K), 64);
    const std::size_t chunks = (grid.groups + chunkGroups - 1) / chunkGroups;

    // The sums of intensities in the order of the points; float addition gives the bits of the
    // plain loops' rounded double sums. Eight steps at a time keep eight sums in registers.
    field::ChunkResults& results = w.results;
    results.reset(chunks);
    float total[field::kMaxBlockSteps] = {};
    const bool elsewhere = blockRunner && !avx2 &&
                           field::runBlockElsewhere(*blockRunner, S, grid, job, w.px.data(),
                                                    w.py.data(), results, total);
    w.chunks.run(
        elsewhere ? 0 : chunks,
        [&](std::size_t chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(grid.groups, g0 + chunkGroups);
            field::gatherPoints(S, grid, 4 * g0, 4 * g1, w.px.data(), w.py.data());
            field::FieldTally& tally = results.tallies[chunk];
            results.ok[chunk] = avx2 ? field::stepsBlockAvx2(job, g0, g1, tally, seam)
                                     : field::stepsBlockPortable(job, g0, g1, tally, seam);
        },
        [&](std::size_t chunk) {
            const std::size_t p0 = 4 * chunk * chunkGroups;
            const std::size_t end = std::min(4 * (chunk + 1) * chunkGroups, grid.points);
            for (int k0 = 0; k0 < K; k0 += 8) {
                const int k1 = std::min(K, k0 + 8);
                float sum[8];
                for (int k = k0; k < k1; ++k) sum[k - k0] = total[k];
                for (std::size_t p = p0; p < end; ++p)
                    for (int k = k0; k < k1; ++k) sum[k - k0] += job.intensity[k * b.stride + p];
                for (int k = k0; k < k1; ++k) total[k] = sum[k - k0];
            }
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
    std::copy(total, total + K, b.total);
    std::copy(job.T, job.T + K, b.T);
    b.snapshot(S);
    b.steps = K;
    b.next = 0;
    b.applied = 0;
    b.owner = owner;
    field::WhiteLightStats& stats = w.stats;
    stats.blocks += 1;
    stats.avx2Blocks += avx2 ? 1 : 0;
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
    work_->white.block.touched = true;
    applySteps();
}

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
        ahead = b.matches(S);
    } else if (run.nextSteps > 1) {
        applySteps();  // the steps taken from the block before, whose results this one replaces
        const bool avx2 = fieldPath == FieldPath::Auto && field::avx2Supported();
        const auto start = std::chrono::steady_clock::now();
        ahead = computeBlock(run.nextSteps, run.id, avx2);
        if (ahead) {
            const double seconds = std::max(secondsSince(start), 1e-9);
            w.stats.longestBlockSeconds = std::max(w.stats.longestBlockSeconds, seconds);
            // A block costs its start (the accurate sines and cosines) and then about the same
            // per step: two blocks of different sizes give both; one size gives the two
            // together, which overstates what more steps cost, so a block one step larger is
            // tried when even that estimate fits. Aimed a tenth below the limit: blocks of the
            // same size vary in time. Never more than twice as many steps as this block, so that
            // no run computes far more than it uses.
            const int K = b.steps;
            if (run.blockSteps != K)
                run.otherSteps = run.blockSteps, run.otherSeconds = run.blockSeconds;
            run.blockSteps = K;
            run.blockSeconds = seconds;
            const double limit = std::max(shortestGap, 2 * run.singleSeconds);
            const double aim = 0.9 * limit;
            double fit = std::floor(aim / seconds * K);
            if (run.otherSteps > 0) {
                const double perStep = (seconds - run.otherSeconds) / (K - run.otherSteps);
                const double start = std::max(0.0, seconds - perStep * K);
                if (perStep > 0) fit = std::max(fit, std::floor((aim - start) / perStep));
            } else if (fit <= K && seconds * (K + 1) / K <= limit) {
                fit = K + 1;
            }
            run.nextSteps = static_cast<int>(std::clamp(
                fit, 1.0, static_cast<double>(std::min(2 * b.steps, field::kMaxBlockSteps))));
        }
    }
    if (!ahead) {
        // Something a block assumed has changed, or no block is held: this is a single step, at
        // what one step costs, and the next block takes two.
        applySteps();
        b.owner = 0;
        const auto start = std::chrono::steady_clock::now();
        CALC_FIELD();
        accumulateColours();
        run.singleSeconds = secondsSince(start);
        run.nextSteps = 2;
        run.blockSteps = run.otherSteps = 0;
        ++w.stats.stepsSingle;
        return;
    }
    ++w.stats.stepsAhead;
    takeStep();
}

}  // namespace diffraction
