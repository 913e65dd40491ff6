// Two doubles to a vector, with the vector extensions of GCC and Clang: SSE2 on x86-64, NEON on
// arm64, SIMD128 in WebAssembly built with -msimd128, two plain lanes elsewhere. Their operators
// act lane by lane and round as the scalar ones do (nothing is fused under -ffp-contract=off);
// the square root and the rounding through float take the target's own instructions, which round
// as std::sqrt and static_cast<float> do.
#pragma once

#include <cmath>
#include <cstddef>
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

inline void store2(double* p, TwoDoubles v) { std::memcpy(p, &v, sizeof v); }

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

// The lanes of a and of b rounded to float by way of a − B and a + B (b likewise): the roundings
// from below, as doubles, in lowA and lowB, and true when some lane's two roundings differ. The
// four floats are compared in one vector.
inline bool roundApart(TwoDoubles a, TwoDoubles b, double B, TwoDoubles& lowA, TwoDoubles& lowB) {
#if defined(__SSE2__)
    const __m128 lo = _mm_movelh_ps(_mm_cvtpd_ps(a - B), _mm_cvtpd_ps(b - B));
    const __m128 hi = _mm_movelh_ps(_mm_cvtpd_ps(a + B), _mm_cvtpd_ps(b + B));
    lowA = _mm_cvtps_pd(lo);
    lowB = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
    return _mm_movemask_ps(_mm_cmpneq_ps(lo, hi)) != 0;
#elif defined(__aarch64__)
    const float32x4_t lo = vcombine_f32(vcvt_f32_f64(a - B), vcvt_f32_f64(b - B));
    const float32x4_t hi = vcombine_f32(vcvt_f32_f64(a + B), vcvt_f32_f64(b + B));
    lowA = vcvt_f64_f32(vget_low_f32(lo));
    lowB = vcvt_high_f64_f32(lo);
    return vminvq_u32(vceqq_f32(lo, hi)) == 0;
#elif defined(__wasm_simd128__)
    const v128_t lo = wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(a - B),
                                         wasm_f32x4_demote_f64x2_zero(b - B), 0, 1, 4, 5);
    const v128_t hi = wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(a + B),
                                         wasm_f32x4_demote_f64x2_zero(b + B), 0, 1, 4, 5);
    lowA = wasm_f64x2_promote_low_f32x4(lo);
    lowB = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(lo, lo, 2, 3, 2, 3));
    return wasm_v128_any_true(wasm_f32x4_ne(lo, hi));
#else
    bool apart = false;
    for (int lane = 0; lane < 2; ++lane) {
        const float la = static_cast<float>(a[lane] - B), lb = static_cast<float>(b[lane] - B);
        apart =
            apart || la != static_cast<float>(a[lane] + B) || lb != static_cast<float>(b[lane] + B);
        lowA[lane] = la;
        lowB[lane] = lb;
    }
    return apart;
#endif
}

inline bool anyLane(TwoMask m) { return (m[0] | m[1]) != 0; }

// Whether some lane holds a bit.
inline bool anyBits(TwoBits x) {
#if defined(__wasm_simd128__)
    return wasm_v128_any_true((v128_t)x);
#else
    return (x[0] | x[1]) != 0;
#endif
}

// Float rounding on the bits (the argument stands in white_light_portable.cpp): a double's
// pattern rounded to a multiple of 2^29 is its float's. The lanes where lo and hi lie in different
// cells of 2^29 patterns, [c·2^29 − 2^28, c·2^29 + 2^28), hold a bit.
inline constexpr std::uint64_t kCellHalf = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kCellHigh = ~((kCellHalf << 1) - 1);  // the bits above a cell
inline TwoBits apartCells(TwoDoubles lo, TwoDoubles hi) {
    return (((TwoBits)lo + kCellHalf) ^ ((TwoBits)hi + kCellHalf)) & kCellHigh;
}
// The float that v rounds to, as a double, where v lies inside a cell.
inline TwoDoubles cellFloat(TwoDoubles v) {
    return (TwoDoubles)(((TwoBits)v + kCellHalf) & kCellHigh);
}

// a where `pick` is all ones, b where it is zero.
inline TwoDoubles select(TwoBits pick, TwoDoubles a, TwoDoubles b) {
    return (TwoDoubles)((pick & (TwoBits)a) | (~pick & (TwoBits)b));
}

inline TwoDoubles abs2(TwoDoubles x) { return (TwoDoubles)((TwoBits)x & 0x7fffffffffffffff); }

// The larger lane by lane; b where either is NaN (as the processors' max instructions give it).
inline TwoDoubles max2(TwoDoubles a, TwoDoubles b) { return select((TwoBits)(a > b), a, b); }

// The sine and cosine of x = q·π/2 + r from those of r, sr and cr, where t = 1.5·2^52 + q holds
// q mod 4 in its low bits: odd q swaps them; the sine is negated for q = 2, 3 mod 4 (bit 1), the
// cosine for q = 1, 2 (bit 1 xor bit 0).
inline void placeInQuadrant(TwoDoubles t, TwoDoubles sr, TwoDoubles cr, TwoDoubles& s,
                            TwoDoubles& c) {
    const TwoBits q = (TwoBits)t;
    const TwoBits swap = -(q & 1);
    const TwoBits sSign = (q >> 1) << 63;
    const TwoBits cSign = sSign ^ (q << 63);
    s = (TwoDoubles)((TwoBits)select(swap, cr, sr) ^ sSign);
    c = (TwoDoubles)((TwoBits)select(swap, sr, cr) ^ cSign);
}

// For tests: a kernel of one vector on n arguments, two at a time (the last alone when n is odd).
template <void (*Kernel)(const TwoDoubles* x, TwoDoubles* s, TwoDoubles* c)>
void onPairs(const double* x, double* s, double* c, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 2) {
        const std::size_t j = i + 1 < n ? i + 1 : i;
        const TwoDoubles xs{x[i], x[j]};
        TwoDoubles ss, cs;
        Kernel(&xs, &ss, &cs);
        s[i] = ss[0], c[i] = cs[0];
        s[j] = ss[1], c[j] = cs[1];
    }
}

}  // namespace diffraction::field
