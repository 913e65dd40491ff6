// One step of the float sums of sines and cosines at two points, as the plain loops take it:
// t' = float(fl(t + v)), with t held as a double. A kernel's v differs from the C library's by
// less than the bound B, so where the double sum lies farther than B from a float rounding
// midpoint the kernel's t' is the plain loops'; a lane that lies nearer is redone with the C
// library from the sums before the step.
#pragma once

#include <cmath>

#include "kernels/portable/two_doubles.h"

namespace diffraction::field {

// The lanes of a step where a sum lies within B of a midpoint, again one by one with the same
// operations as roundApart, redone with std::sin and std::cos of the phase. Returns how many.
inline int redoNearMidpoints(TwoDoubles phase, TwoDoubles sumS, TwoDoubles sumC, double B,
                             TwoDoubles sinBefore, TwoDoubles cosBefore, TwoDoubles& sinAfter,
                             TwoDoubles& cosAfter) {
    int redone = 0;
    for (int lane = 0; lane < 2; ++lane) {
        if (static_cast<float>(sumS[lane] - B) == static_cast<float>(sumS[lane] + B) &&
            static_cast<float>(sumC[lane] - B) == static_cast<float>(sumC[lane] + B))
            continue;
        // The sine and cosine of one phase become one sincos call, as in the plain loops.
        sinAfter[lane] = static_cast<float>(sinBefore[lane] + std::sin(phase[lane]));
        cosAfter[lane] = static_cast<float>(cosBefore[lane] + std::cos(phase[lane]));
        ++redone;
    }
    return redone;
}

// The step with the kernel's sine s and cosine c of `phase`: the sums ts, tc move on; returns the
// number of lanes redone (none when `guard` is off, for tests).
inline int guardedStep(TwoDoubles& ts, TwoDoubles& tc, TwoDoubles s, TwoDoubles c, TwoDoubles phase,
                       double B, bool guard) {
    const TwoDoubles sumS = ts + s, sumC = tc + c;
    TwoDoubles sinAfter, cosAfter;
    int redone = 0;
    if (roundApart(sumS, sumC, B, sinAfter, cosAfter) && guard) [[unlikely]]
        redone = redoNearMidpoints(phase, sumS, sumC, B, ts, tc, sinAfter, cosAfter);
    ts = sinAfter;
    tc = cosAfter;
    return redone;
}

// The same step with the test on the bits, for the white-light blocks: t' is the float of the
// cell that holds both fl(sum − B) and fl(sum + B); a lane where they lie apart is redone.
inline int cellGuardedStep(TwoDoubles& ts, TwoDoubles& tc, TwoDoubles s, TwoDoubles c,
                           TwoDoubles phase, double B, bool guard) {
    const TwoDoubles sumS = ts + s, sumC = tc + c;
    const TwoDoubles hiS = sumS + B, hiC = sumC + B;
    const TwoBits apart = apartCells(sumS - B, hiS) | apartCells(sumC - B, hiC);
    TwoDoubles afterS = cellFloat(hiS), afterC = cellFloat(hiC);
    int redone = 0;
    if (anyBits(apart) && guard) [[unlikely]] {
        for (int lane = 0; lane < 2; ++lane) {
            if (apart[lane] == 0) continue;
            // The sine and cosine of one phase become one sincos call, as in the plain loops.
            afterS[lane] = static_cast<float>(ts[lane] + std::sin(phase[lane]));
            afterC[lane] = static_cast<float>(tc[lane] + std::cos(phase[lane]));
            ++redone;
        }
    }
    ts = afterS;
    tc = afterC;
    return redone;
}

}  // namespace diffraction::field
