// Checked arithmetic: conversions to integers round half to even and raise when out of range;
// integer operations raise on overflow; floating results raise when they overflow, divide by
// zero or are invalid.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "state/error.h"

namespace diffraction {

namespace detail {
// The integer type's name as a message needs it: "16-битное целое" (which a value does not fit)
// or, in the genitive, "16-битного целого" (whose overflow it is).
template <class Int>
std::string intName(bool genitive = false) {
    const std::string bits = std::is_same_v<Int, std::int16_t>   ? "16-битн"
                             : std::is_same_v<Int, std::int32_t> ? "32-битн"
                             : std::is_same_v<Int, std::uint8_t> ? "8-битн"
                                                                 : "";
    const std::string integer = genitive ? "целого" : "целое";
    return bits.empty() ? integer : bits + (genitive ? "ого " : "ое ") + integer;
}
// A number as the messages and the frequency field write it: the shortest text that reads back
// as the same double, in fixed notation unless the exponent form is shorter ("1e+05").
std::string describe(double v);
}  // namespace detail

namespace detail {
// The failed range check of roundTo, apart so that the check itself inlines.
template <class Int>
[[noreturn, gnu::cold, gnu::noinline]] void doesNotFit(double v) {
    throw Error("значение " + describe(v) + " не помещается в " + intName<Int>());
}
}  // namespace detail

// Rounds to the nearest integer, ties to the even one (12.5 -> 12), and checks the range.
template <class Int>
inline Int roundTo(double v) {
    const double r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
    if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          r <= static_cast<double>(std::numeric_limits<Int>::max()))) [[unlikely]]
        detail::doesNotFit<Int>(v);
    return static_cast<Int>(r);
}
inline std::int16_t toInt16(double v) { return roundTo<std::int16_t>(v); }
inline std::int32_t toInt32(double v) { return roundTo<std::int32_t>(v); }
inline std::uint8_t toUInt8(double v) { return roundTo<std::uint8_t>(v); }

template <class Int>
Int add(Int a, Int b) {
    Int r;
    if (__builtin_add_overflow(a, b, &r))
        throw Error("переполнение " + detail::intName<Int>(true) + ": " + std::to_string(a) +
                    " + " + std::to_string(b));
    return r;
}
template <class Int>
Int sub(Int a, Int b) {
    Int r;
    if (__builtin_sub_overflow(a, b, &r))
        throw Error("переполнение " + detail::intName<Int>(true) + ": " + std::to_string(a) +
                    " - " + std::to_string(b));
    return r;
}
template <class Int>
Int mul(Int a, Int b) {
    Int r;
    if (__builtin_mul_overflow(a, b, &r))
        throw Error("переполнение " + detail::intName<Int>(true) + ": " + std::to_string(a) +
                    " * " + std::to_string(b));
    return r;
}

// A double result must be finite: an infinity is an overflow, a NaN an invalid operation.
inline double finite(double v, const char* what) {
    if (!std::isfinite(v))
        throw Error(std::string(what) +
                    (std::isnan(v) ? ": недопустимый результат" : ": переполнение"));
    return v;
}

// Stores a double as single precision; a finite double too large for a float is an overflow.
inline float single(double v, const char* what) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f))
        throw Error(std::string(what) +
                    (std::isnan(v) ? ": недопустимый результат" : ": переполнение"));
    return f;
}

inline double divide(double a, double b, const char* what) {
    if (b == 0) throw Error(std::string(what) + ": деление на ноль");
    return finite(a / b, what);
}

}  // namespace diffraction
