// One step of a white-light run: from a block of steps computed ahead when everything the step
// reads is what the block assumed, else CALC_FIELD and the colour sums as they are.
//
// Blocks grow as the run goes on undisturbed, 1, 2, 4, … steps, the block of one being a single
// step: the first event point comes after one step's work, and a run that a nested run ends
// early has computed at most as much ahead as it has used. A block is sized so that it keeps the
// window from its events no longer than the larger of shortestGap and twice a single step
// (core/block_size.h). With a block runner (the page's workers, on other cores) the run's first
// step is the first of a block of five, and its first event point comes after that block; a
// later single step has the runner compute the block of two after it while this thread computes
// the step, and the event point comes after the longer of the two.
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
#include <utility>
#include <vector>

#include "core/block_engine.h"
#include "core/diffraction.h"
#include "core/field_settings.h"
#include "core/work_space.h"
#include "kernels/kernels.h"
#include "state/checked.h"

namespace diffraction {

namespace {

// The steps of a run's first block where a runner computes the blocks: doubling, the blocks are
// then 5, 10, 20 and the 24 left, four where three steps first made five (3, 6, 12, 24, 14). Each
// block costs a start, its rotation read and written, and the workers' wait at its end: on the
// page 2 cores took 100–105 ms a run against 110–119, 4 cores 60 against 64–69.
constexpr int kFirstBlockSteps = 5;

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

double Diffraction::now() const { return clock ? clock() : steadySeconds(); }

field::BlockEngine Diffraction::blocks() { return {S, work_->white, *kernels}; }

void Diffraction::whiteLightStep(field::RunAhead& run) {
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD();
        accumulateColours();
        return;
    }
    readFieldSettings(S, C);  // raises what CALC_FIELD would raise, before anything else is written
    field::WhiteLightWork& w = work_->white;
    field::Block& b = w.block;
    bool ahead = false;
    // A block from this step on, of up to `wanted` steps; its time sizes the next one.
    const auto blockFromHere = [&](int wanted) {
        // The steps taken from the block before, whose results this one replaces (with a runner,
        // the block brings them up to date while the runner computes).
        if (!blockRunner) blocks().applySteps();
        const double start = now();
        if (!stepCannotRaise(S) || !blocks().compute(wanted, run.id, {*kernels, seam, blockRunner}))
            return false;
        const double seconds = now() - start;
        w.stats.longestBlockSeconds = std::max(w.stats.longestBlockSeconds, seconds);
        run.times.block(b.steps, seconds);
        run.nextSteps = field::nextBlockSteps(run.times, shortestGap);
        return true;
    };
    const bool first = !std::exchange(run.begun, true);
    if (b.owner == run.id && b.next < b.steps) {
        ahead = b.matches(S) && stepCannotRaise(S);
        if (ahead) b.touched = false;  // the coordinate planes were compared, and are the same
    } else if (run.nextSteps > 1 || blocks().canGoOn(run.id)) {
        // Where the block before left its rotation, even a block of one step costs less than a
        // single step: it has no accurate start. Without this, a core that another program
        // shares, where a block of two from an accurate start exceeds the gap, made the run
        // alternate single steps and such blocks, dropping the rotation at every single step.
        ahead = blockFromHere(run.nextSteps);
    } else if (first && blockRunner) {
        // With a runner, the run's first step is the first of a block: one accurate start, not
        // one here and one there (on the page the single step on its own thread outlasted the
        // block of two on four workers).
        ahead = blockFromHere(kFirstBlockSteps);
    }
    if (!ahead) {
        // Something a block assumed has changed, no block is held, or the step could raise:
        // this is a single step, at what one step costs, and the next block takes two. With a
        // runner, that block is computed from the next step on while this thread takes this one.
        blocks().applySteps();
        b.owner = 0;
        const double start = now();
        double stepSeconds = 0;
        const auto single = [&] {
            CALC_FIELD();
            accumulateColours();
            stepSeconds = now() - start;
        };
        const int next = field::nextBlockSteps(field::BlockTimes{}, shortestGap);
        bool held = false;
        if (blockRunner && next > 1 && nextFrequency(S.F) <= kLastFrequency)
            held = blocks().computeNextWhile(next, run.id, {*kernels, seam, blockRunner}, single);
        else
            single();
        run.finiteAt = w.settles;
        run.times.single(stepSeconds);
        if (held) {
            const double seconds = now() - start;
            w.stats.longestBlockSeconds = std::max(w.stats.longestBlockSeconds, seconds);
            run.times.block(b.steps, seconds);
        }
        run.nextSteps = field::nextBlockSteps(run.times, shortestGap);
        ++w.stats.stepsSingle;
        return;
    }
    ++w.stats.stepsAhead;
    blocks().takeStep();
    if (run.finiteAt != w.settles) {
        // COL may have been changed from outside since its sums were last found finite: the
        // step's sums are made now, and raise here as the plain loops' would.
        blocks().applySteps();
        run.finiteAt = w.settles;
    }
}

}  // namespace diffraction
