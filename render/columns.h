// The painters' columns on the team: what both painters do when nothing stops them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallel/parallel.h"
#include "state/grid.h"

namespace diffraction::render {

// pixel(X, Y) for every sampled point X = 0, step, … (columns, in pieces on the team of
// parallel/parallel.h) and Y = 0, step, … within each column; pixel returns false for a point
// whose colour level is not a number, and its piece then stops. False when some point's did: the
// caller then paints again with the plain loops, which raise at the first such point in their
// order with what they leave. Each point sets its own buffer pixel, so the pieces never meet.
template <class Pixel>
bool paintColumns(std::int16_t step, Pixel&& pixel) {
    constexpr int kColumns = 8;  // a piece: enough work to pay for handing it out
    const int side = gridSide(step);
    const std::size_t pieces = static_cast<std::size_t>((side + kColumns - 1) / kColumns);
    std::vector<char> painted(pieces, 1);
    parallel::forEach(pieces, [&](std::size_t piece) {
        const int c0 = static_cast<int>(piece) * kColumns;
        const int c1 = std::min(side, c0 + kColumns);
        for (int c = c0; c < c1; ++c)
            for (int Y = 0; Y <= kGridLast; Y += step)
                if (!pixel(c * step, Y)) {
                    painted[piece] = 0;
                    return;
                }
    });
    return std::find(painted.begin(), painted.end(), 0) == painted.end();
}

}  // namespace diffraction::render
