#include <algorithm>
#include <cmath>

#include "render/columns.h"
#include "render/painters.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction::render {

namespace {

// The ramp's channels for the level c, as the plain loop sets SR, SG and SB.
void ramp(std::int32_t c, std::int32_t& SR, std::int32_t& SG, std::int32_t& SB) {
    SR = c;
    SG = 0;
    SB = 0;
    if (c > 255) {
        SR = 255;
        SG = c - 255;
    }
    if (SG > 255) {
        SB = std::min(SG - 255, 255);
        SG = 255;
    }
}

// The plain loops, after the buffer was cleared: they raise where a level is not a number and
// stop after a column when STP = 1. False when they stopped.
bool plainLoops(State& S, Surface& PicBUF) {
    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= kGridLast; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= kGridLast; S.Y = add(S.Y, step)) {
            const std::int32_t c =
                colourLevel(static_cast<double>(S.SCR(S.X, S.Y, 2)) * S.MS, kRampTop);
            ramp(c, S.SR, S.SG, S.SB);
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        if (S.STP == 1) return false;
    }
    return true;
}

}  // namespace

void PAINT_MURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!beginPainting(S, SliderY, Pic2, PicBUF)) return;

    const std::int16_t step = S.HS;
    const float MS = S.MS;
    auto pixel = [&](int X, int Y) {
        const double level = static_cast<double>(S.SCR(X, Y, 2)) * MS;
        if (std::isnan(level)) return false;
        std::int32_t r, g, b;
        ramp(colourLevel(level, kRampTop), r, g, b);
        PicBUF.SetPixel(X / step, Y / step, RGB(r, g, b));
        return true;
    };
    if (S.STP != 1 && paintColumns(step, pixel)) {
        // The counters and channels as the plain loops leave them: past the grid, and the last
        // point's colour.
        S.X = S.Y = pastTheGrid(step);
        const int last = gridSide(step) * step - step;
        ramp(colourLevel(static_cast<double>(S.SCR(last, last, 2)) * MS, kRampTop), S.SR, S.SG,
             S.SB);
    } else {
        PicBUF.Cls();
        // A stop leaves Pic2 with only its background and frame: the buffer is not copied.
        if (!plainLoops(S, PicBUF)) {
            Pic2.Refresh();
            return;
        }
    }
    PicBUF.Refresh();
    copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

}  // namespace diffraction::render
