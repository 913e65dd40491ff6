// Checked arithmetic: conversions to integers round half to even and raise when out of range;
// integer operations raise on overflow; floating results raise when they overflow, divide by
// zero or are invalid.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "core/error.h"

namespace diffraction {

namespace detail {
template <class Int>
const char* intName() {
    if constexpr (std::is_same_v<Int, std::int16_t>) return "16-bit integer";
    else if constexpr (std::is_same_v<Int, std::int32_t>) return "32-bit integer";
    else if constexpr (std::is_same_v<Int, std::uint8_t>) return "8-bit integer";
    else return "integer";
}
std::string describe(double v);
}  // namespace detail

// Rounds to the nearest integer, ties to the even one (12.5 -> 12), and checks the range.
template <class Int>
Int roundTo(double v) {
    const double r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
    if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          r <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw Error("value " + detail::describe(v) + " does not fit a " + detail::intName<Int>());
    return static_cast<Int>(r);
}
inline std::int16_t toInt16(double v) { return roundTo<std::int16_t>(v); }
inline std::int32_t toInt32(double v) { return roundTo<std::int32_t>(v); }
inline std::uint8_t toUInt8(double v) { return roundTo<std::uint8_t>(v); }

template <class Int>
Int add(Int a, Int b) {
    Int r;
    if (__builtin_add_overflow(a, b, &r))
        throw Error("overflow of a " + std::string(detail::intName<Int>()) + " in " +
                    std::to_string(a) + " + " + std::to_string(b));
    return r;
}
template <class Int>
Int sub(Int a, Int b) {
    Int r;
    if (__builtin_sub_overflow(a, b, &r))
        throw Error("overflow of a " + std::string(detail::intName<Int>()) + " in " +
                    std::to_string(a) + " - " + std::to_string(b));
    return r;
}
template <class Int>
Int mul(Int a, Int b) {
    Int r;
    if (__builtin_mul_overflow(a, b, &r))
        throw Error("overflow of a " + std::string(detail::intName<Int>()) + " in " +
                    std::to_string(a) + " * " + std::to_string(b));
    return r;
}

// A double result must be finite: an infinity is an overflow, a NaN an invalid operation.
inline double finite(double v, const char* what) {
    if (!std::isfinite(v))
        throw Error(std::string(std::isnan(v) ? "invalid result" : "overflow") + " in " + what);
    return v;
}

// Stores a double as single precision; a finite double too large for a float is an overflow.
inline float single(double v, const char* what) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f))
        throw Error(std::string(std::isnan(v) ? "invalid result" : "overflow") + " in " + what);
    return f;
}

inline double divide(double a, double b, const char* what) {
    if (b == 0) throw Error(std::string("division by zero in ") + what);
    return finite(a / b, what);
}

}  // namespace diffraction
