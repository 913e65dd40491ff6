// The two painters: they turn the intensities (SCR plane 2) or the colour sums (COL) of the state
// they are given into pixels of the buffer, and copy the buffer, enlarged, onto the screen plane.
// They write MS, SR, SG, SB and the counters X and Y of that state, as the plain loops would.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/surface.h"
#include "state/checked.h"
#include "state/state.h"

namespace diffraction::render {

// The black-red-yellow-white ramp at the brightness `SliderY`. A stop (STP = 1) after a column
// leaves Pic2 with only its background and frame.
void PAINT_MURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF);

// The colour sums, each channel saturating on its own. A stop after a column still copies the
// columns painted so far.
void PAINT_COLMURV(State& S, int SliderY, Surface& Pic2, Surface& PicBUF);

// Scale from intensity to colour level: the mean intensity maps to 2.56 x brightness. Before any
// sources exist the mean is 0; the scale is then 0 and the zero intensities paint black.
float brightnessScale(int brightness, float meanIntensity);

// A colour level, kept to 0..top and rounded half to even. Levels beyond the top all show alike
// (255 in a channel, white on the ramp); a negative one, possible only with negative table
// weights, has no colour and shows as 0.
inline std::int32_t colourLevel(double level, double top) {
    if (std::isnan(level)) throw Error("недопустимый уровень цвета");
    return toInt32(std::clamp(level, 0.0, top));
}
inline constexpr double kRampTop = 766;  // white on the black-red-yellow-white ramp
inline constexpr double kChannelTop = 255;

// Copies the painted part of the buffer, from its pixel (1, 1), onto the 200 x 200 pattern
// square of the screen plane.
void copyPattern(const Surface& buffer, Surface& screen, std::int16_t HS);

// What both painters do first: MS from the brightness, Pic2 cleared with its frame, PicBUF
// cleared. False, and nothing done, before any computation has set HS.
bool beginPainting(State& S, int SliderY, Surface& Pic2, Surface& PicBUF);

}  // namespace diffraction::render
