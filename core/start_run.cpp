#include <algorithm>
#include <cmath>
#include <vector>

#include "core/diffraction.h"
#include "core/white_light.h"
#include "core/work_space.h"
#include "kernels/kernels.h"
#include "parallel/parallel.h"
#include "state/checked.h"

namespace diffraction {

namespace {
// The loop bound's first value past 200, where a counter stepping from 0 by `step` stops.
std::int16_t pastTheGrid(std::int16_t step) {
    return mul<std::int16_t>(add<std::int16_t>(200 / step, 1), step);
}

}  // namespace

Diffraction::Diffraction(Controls& controls)
    : kernels(&field::defaultKernels()), C(controls), work_(std::make_unique<field::WorkSpace>()) {
    C.beforeHandler = [this] { settle(); };
}

Diffraction::~Diffraction() { C.beforeHandler = nullptr; }

field::FieldStats& Diffraction::fieldStats() { return work_->field.last; }
const field::FieldStats& Diffraction::fieldStats() const { return work_->field.last; }
field::WhiteLightStats& Diffraction::whiteLightStats() { return work_->white.stats; }

// COL(X, Y, c) = SCR(X, Y, 2) * Y_RAD * RAD(NRAD, c) + COL(X, Y, c) at every sampled point, each
// product and sum in double from left to right and stored single, as the plain loops over X, Y and
// c would. Every element depends only on itself, so rows go to the team; the counters end where
// those loops leave them.
void Diffraction::accumulateColours() {
    const std::int16_t step = S.HS;
    const double weight = S.Y_RAD;
    const float rad[3] = {static_cast<float>(S.RAD(S.NRAD, 1)),
                          static_cast<float>(S.RAD(S.NRAD, 2)),
                          static_cast<float>(S.RAD(S.NRAD, 3))};
    const float* scr = &S.SCR(0, 0, 2);
    float* col[3] = {&S.COL(0, 0, 1), &S.COL(0, 0, 2), &S.COL(0, 0, 3)};
    constexpr int row = 201;
    constexpr int kRows = 8;
    const int rows = 200 / step + 1;
    const std::size_t pieces = static_cast<std::size_t>((rows + kRows - 1) / kRows);
    std::vector<char> finite(pieces, 1);
    parallel::forEach(pieces, [&](std::size_t piece) {
        const int r1 = std::min(rows, static_cast<int>(piece + 1) * kRows);
        bool ok = true;
        for (int r = static_cast<int>(piece) * kRows; r < r1; ++r) {
            const int y = r * step;
            for (int x = 0; x <= 200; x += step) {
                const std::size_t i = static_cast<std::size_t>(x + row * y);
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
    field::checkColourSums(finite);
    S.X = pastTheGrid(step);
    S.Y = pastTheGrid(step);
}

void Diffraction::START_RUN() {
    settle();
    if (runDepth_ == kMaxRunDepth) {
        runPending_ = true;  // started when the run at the bound ends
        return;
    }
    struct Depth {
        Diffraction& d;
        ~Depth() {
            // Also when the run raises: a run requested at the bound goes with it.
            if (d.runDepth_-- == kMaxRunDepth) d.runPending_ = false;
        }
    } depth{(++runDepth_, *this)};
    do {
        runPending_ = false;
        runOnce();
    } while (runPending_);
}

void Diffraction::runOnce() {
    if (C.Check1() == 1) {
        S.Y_RAD = static_cast<float>(2.0 / 10000);
        S.COL.clear();
        C.setProgressBar1Value(1);
        C.setProgressBar1Max(291);
        field::RunAhead ahead;
        ahead.id = ++work_->white.runs;
        work_->white.prepareCarry(S.KIST);
        // F is shared: a white-light run nested in DoEvents leaves it at 745, so this loop ends
        // after its current step and paints once more from the sums the nested run left.
        for (S.F = kFirstFrequency; S.F <= kLastFrequency; S.F = nextFrequency(S.F)) {
            S.NRAD = toInt16((S.F - 450.0) * (635.0 / 290.0) + 1);
            C.setText1(frequencyText(S.F));
            whiteLightStep(ahead);
            C.setProgressBar1Value(S.F - 450 + 1);
            C.DoEvents();
        }
        settle();
        Pic2.Cls();
        PlaneFrame(Pic2, S.XC);
        PAINT_COLMURV();
    } else {
        CALC_FIELD();
        PAINT_MURV();
    }
    Pic2.Refresh();
    ++runsEnded_;
}

}  // namespace diffraction
