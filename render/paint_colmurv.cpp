#include <cmath>

#include "render/columns.h"
#include "render/painters.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction::render {

namespace {

// The plain loops, after the buffer was cleared: they raise where a level is not a number and
// leave the column loop after a column when STP = 1.
void plainLoops(State& S, Surface& PicBUF) {
    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= kGridLast; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= kGridLast; S.Y = add(S.Y, step)) {
            S.SR = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 1)) * S.MS, kChannelTop);
            S.SG = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 2)) * S.MS, kChannelTop);
            S.SB = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 3)) * S.MS, kChannelTop);
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        // Unlike the monochrome painter, a stop still copies the columns painted so far.
        if (S.STP == 1) break;
    }
}

}  // namespace

void PAINT_COLMURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!beginPainting(S, SliderY, Pic2, PicBUF)) return;

    const std::int16_t step = S.HS;
    const float MS = S.MS;
    auto pixel = [&](int X, int Y) {
        double level[3];
        for (int c = 0; c < 3; ++c) {
            level[c] = static_cast<double>(S.COL(X, Y, c + 1)) * MS;
            if (std::isnan(level[c])) return false;
        }
        PicBUF.SetPixel(X / step, Y / step,
                        RGB(colourLevel(level[0], kChannelTop), colourLevel(level[1], kChannelTop),
                            colourLevel(level[2], kChannelTop)));
        return true;
    };
    if (S.STP != 1 && paintColumns(step, pixel)) {
        // The counters and channels as the plain loops leave them: past the grid, and the last
        // point's colour.
        S.X = S.Y = pastTheGrid(step);
        const int last = gridSide(step) * step - step;
        S.SR = colourLevel(static_cast<double>(S.COL(last, last, 1)) * MS, kChannelTop);
        S.SG = colourLevel(static_cast<double>(S.COL(last, last, 2)) * MS, kChannelTop);
        S.SB = colourLevel(static_cast<double>(S.COL(last, last, 3)) * MS, kChannelTop);
    } else {
        PicBUF.Cls();
        plainLoops(S, PicBUF);
    }
    PicBUF.Refresh();
    copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

}  // namespace diffraction::render
