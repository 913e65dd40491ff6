// What the two painters share: the brightness scale, the colour level, the enlarged copy and
// their common start.
#include <algorithm>
#include <cmath>

#include "render/painters.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction::render {

float brightnessScale(int brightness, float meanIntensity) {
    if (meanIntensity == 0) return 0;
    return single(brightness * 0.01 * 256 / meanIntensity, "масштаб яркости");
}

void copyPattern(const Surface& buffer, Surface& screen, std::int16_t HS) {
    const std::int32_t w = toInt32(static_cast<double>(kGridLast) / HS);
    StretchBlt(screen, 30, 30, 200, 200, buffer, 1, 1, w, w);
}

bool beginPainting(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (S.HS < 1) return false;
    S.MS = brightnessScale(SliderY, S.TOTAL_MS);
    Pic2.Cls();
    PlaneFrame(Pic2, S.XC);
    PicBUF.Cls();
    return true;
}

}  // namespace diffraction::render
