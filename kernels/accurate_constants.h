// The accurate kernel's constants, which the white-light kernels of every processor share: they
// must be the same numbers for the kernels to give the same bits.
#pragma once

namespace diffraction::field::accurate {

inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
inline constexpr double kRoundMagic = 0x1.8p52;              // adding it rounds to an integer
inline constexpr double kPio2Part1 = 0x1.921fb54442000p0;    // π/2 cut to 40 bits
inline constexpr double kPio2Part2 = 0x1.a308d31318000p-41;  // the next 39 bits
inline constexpr double kPio2Part3 = 0x1.8a2e03707344ap-81;  // fl(π/2 − part 1 − part 2)

// The Taylor coefficients 1/n!, each correctly rounded (one division of exact integers).
inline constexpr double kS[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
inline constexpr double kC[] = {
    -1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
    -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

}  // namespace diffraction::field::accurate
