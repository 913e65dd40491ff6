// Two doubles to a vector, with the vector extensions of GCC and Clang: SSE2 on x86-64, NEON on
// arm64, SIMD128 in WebAssembly built with -msimd128, two plain lanes elsewhere. Their operators
// act lane by lane and round as the scalar ones do (nothing is fused under -ffp-contract=off);
// the square root and the rounding through float take the target's own instructions, which round
// as std::sqrt and static_cast<float> do.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace diffraction::field {

using TwoDoubles = double __attribute__((vector_size(16)));
using TwoBits = std::uint64_t __attribute__((vector_size(16)));  // the lanes' bits
using TwoMask = decltype(TwoDoubles{} < TwoDoubles{});           // a comparison: 0 or all ones

inline TwoDoubles both(double v) { return TwoDoubles{v, v}; }

inline TwoDoubles load2(const double* p) {
    TwoDoubles v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline TwoDoubles sqrt2(TwoDoubles x) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#elif defined(__aarch64__)
    return vsqrtq_f64(x);
#elif defined(__wasm_simd128__)
    return wasm_f64x2_sqrt(x);
#else
    return TwoDoubles{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// Each lane rounded to float, as a double.
inline TwoDoubles roundToFloat(TwoDoubles x) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(_mm_cvtpd_ps(x));
#elif defined(__aarch64__)
    return vcvt_f64_f32(vcvt_f32_f64(x));
#elif defined(__wasm_simd128__)
    return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(x));
#else
    return TwoDoubles{static_cast<float>(x[0]), static_cast<float>(x[1])};
#endif
}

inline bool anyLane(TwoMask m) { return (m[0] | m[1]) != 0; }

// a where `pick` is all ones, b where it is zero.
inline TwoDoubles select(TwoBits pick, TwoDoubles a, TwoDoubles b) {
    return (TwoDoubles)((pick & (TwoBits)a) | (~pick & (TwoBits)b));
}

inline TwoDoubles abs2(TwoDoubles x) { return (TwoDoubles)((TwoBits)x & 0x7fffffffffffffff); }

// The larger lane by lane; b where either is NaN (as the processors' max instructions give it).
inline TwoDoubles max2(TwoDoubles a, TwoDoubles b) { return select((TwoBits)(a > b), a, b); }

}  // namespace diffraction::field
