#include <algorithm>

#include "render/painters.h"
#include "state/checked.h"

namespace diffraction::render {

void PAINT_COLMURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!beginPainting(S, SliderY, Pic2, PicBUF)) return;

    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= 200; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= 200; S.Y = add(S.Y, step)) {
            S.SR = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 1)) * S.MS, kChannelTop);
            S.SG = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 2)) * S.MS, kChannelTop);
            S.SB = colourLevel(static_cast<double>(S.COL(S.X, S.Y, 3)) * S.MS, kChannelTop);
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        // Unlike the monochrome painter, a stop still copies the columns painted so far.
        if (S.STP == 1) break;
    }
    PicBUF.Refresh();
    copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

}  // namespace diffraction::render
