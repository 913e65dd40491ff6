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
