// The screen plane's sampled grid: its sizes, named once from SCR's bounds, and the counter that
// a sampling loop leaves past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/checked.h"
#include "state/state.h"

namespace diffraction {

// The last coordinate a sampling loop visits, X and Y alike: SCR's and COL's upper bound.
inline constexpr int kGridLast = decltype(State::SCR)::bounds[0].hi;
static_assert(decltype(State::SCR)::bounds[0].lo == 0 && decltype(State::SCR)::bounds[1].lo == 0 &&
              decltype(State::SCR)::bounds[1].hi == kGridLast);
static_assert(decltype(State::COL)::bounds[0].hi == kGridLast &&
              decltype(State::COL)::bounds[1].hi == kGridLast);

// From one row Y of SCR or COL to the next: the values of a row are contiguous in X.
inline constexpr std::ptrdiff_t kGridRow = kGridLast + 1;

// The points a loop X = 0, step, 2 step, … while X <= kGridLast visits.
inline constexpr int gridSide(int step) { return kGridLast / step + 1; }

// The counter's value after such a loop, the first past the grid, computed with the loop's own
// checked 16-bit arithmetic.
inline std::int16_t pastTheGrid(std::int16_t step) {
    return mul<std::int16_t>(add<std::int16_t>(static_cast<std::int16_t>(kGridLast / step), 1),
                             step);
}

}  // namespace diffraction
