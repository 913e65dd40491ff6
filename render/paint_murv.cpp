#include <algorithm>

#include "render/painters.h"
#include "state/checked.h"

namespace diffraction::render {

void PAINT_MURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!beginPainting(S, SliderY, Pic2, PicBUF)) return;

    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= 200; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= 200; S.Y = add(S.Y, step)) {
            const std::int32_t c =
                colourLevel(static_cast<double>(S.SCR(S.X, S.Y, 2)) * S.MS, kRampTop);
            S.SR = c;
            S.SG = 0;
            S.SB = 0;
            if (c > 255) {
                S.SR = 255;
                S.SG = c - 255;
            }
            if (S.SG > 255) {
                S.SB = std::min(S.SG - 255, 255);
                S.SG = 255;
            }
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        // A stop leaves Pic2 with only its background and frame: the buffer is not copied.
        if (S.STP == 1) {
            Pic2.Refresh();
            return;
        }
    }
    PicBUF.Refresh();
    copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

}  // namespace diffraction::render
