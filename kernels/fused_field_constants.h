// The constants of the field kernels with fused multiply-adds (AVX2, AVX-512), which must be the
// same numbers for the kernels to give the same bits; the argument for the split of π/2 stands in
// avx2/field_avx2.cpp. The portable kernel, without fused steps, splits π/2 otherwise.
#pragma once

namespace diffraction::field::fused {

inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
inline constexpr double kPio2Hi = 0x1.921fb54442d18p0;    // fl(π/2)
inline constexpr double kPio2Lo = 0x1.1a62633145c07p-54;  // fl(π/2 − kPio2Hi)
inline constexpr double kRoundMagic = 0x1.8p52;           // adding it rounds to an integer

// 1/n!, each correctly rounded (one division of exact integers).
inline constexpr double kS3 = -1.0 / 6, kS5 = 1.0 / 120, kS7 = -1.0 / 5040, kS9 = 1.0 / 362880,
                        kS11 = -1.0 / 39916800;
inline constexpr double kC2 = -1.0 / 2, kC4 = 1.0 / 24, kC6 = -1.0 / 720, kC8 = 1.0 / 40320,
                        kC10 = -1.0 / 3628800, kC12 = 1.0 / 479001600;

}  // namespace diffraction::field::fused
