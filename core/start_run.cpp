#include <charconv>
#include <cmath>

#include "core/diffraction.h"
#include "core/white_light.h"
#include "state/checked.h"

namespace diffraction {

namespace {
// The loop bound's first value past 200, where a counter stepping from 0 by `step` stops.
std::int16_t pastTheGrid(std::int16_t step) {
    return mul<std::int16_t>(add<std::int16_t>(200 / step, 1), step);
}

}  // namespace

// COL(X, Y, c) = SCR(X, Y, 2) * Y_RAD * RAD(NRAD, c) + COL(X, Y, c) at every sampled point, each
// product and sum in double from left to right and stored single, as the plain loops over X, Y and
// c would. Every element depends only on itself, so the points are visited row by row on all
// threads; the counters end where those loops leave them.
void Diffraction::accumulateColours() {
    const std::int16_t step = S.HS;
    const double weight = S.Y_RAD;
    const float rad[3] = {static_cast<float>(S.RAD(S.NRAD, 1)),
                          static_cast<float>(S.RAD(S.NRAD, 2)),
                          static_cast<float>(S.RAD(S.NRAD, 3))};
    const float* scr = &S.SCR(0, 0, 2);
    float* col[3] = {&S.COL(0, 0, 1), &S.COL(0, 0, 2), &S.COL(0, 0, 3)};
    constexpr int row = 201;
    bool finiteSums = true;
#pragma omp parallel for schedule(static) reduction(&& : finiteSums)
    for (int y = 0; y <= 200; y += step) {
        for (int x = 0; x <= 200; x += step) {
            const std::size_t i = static_cast<std::size_t>(x + row * y);
            const double scaled = static_cast<double>(scr[i]) * weight;
            for (int c = 0; c < 3; ++c) {
                const float sum = static_cast<float>(scaled * rad[c] + col[c][i]);
                col[c][i] = sum;
                finiteSums = finiteSums && std::isfinite(sum);
            }
        }
    }
    // At most 1000 sources (IST's bound; setup places 30), so an intensity is at most 2 * 1000^2,
    // one step adds less than 2 * 10^6 * 0.0002 * 32768 < 1.4 * 10^7 to a sum (RAD is 16-bit),
    // and the 59 sums stay below 10^9: this never fires.
    if (!finiteSums) throw Error("переполнение суммы цвета");
    S.X = pastTheGrid(step);
    S.Y = pastTheGrid(step);
}

void Diffraction::START_RUN() {
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{++runDepth_};
    if (C.Check1() == 1) {
        S.Y_RAD = static_cast<float>(2.0 / 10000);
        S.COL.clear();
        C.setProgressBar1Value(1);
        C.setProgressBar1Max(291);
        field::RunAhead ahead;
        // F is shared: a white-light run nested in DoEvents leaves it at 745, so this loop ends
        // after its current step and paints once more from the sums the nested run left.
        for (S.F = 450; S.F <= 740; S.F = single(S.F + 5.0, "частота")) {
            S.NRAD = toInt16((S.F - 450.0) * (635.0 / 290.0) + 1);
            C.setText1(frequencyText(S.F));
            whiteLightStep(ahead);
            C.setProgressBar1Value(S.F - 450 + 1);
            if (runDepth_ < kMaxRunDepth) C.DoEvents();
        }
        Pic2.Cls();
        PlaneFrame(Pic2, S.XC);
        PAINT_COLMURV();
    } else {
        CALC_FIELD();
        PAINT_MURV();
    }
    Pic2.Refresh();
}

}  // namespace diffraction
