#include "state/checked.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace diffraction::detail {

namespace {

// The shortest decimal digits that read back as the number (no leading or trailing zeros) and
// the power of ten of the first of them, taken from fmt's shortest text of a finite positive
// number: "123.45" gives 12345 and 2, "0.0015" gives 15 and -3, "1.5e+20" gives 15 and 20.
struct Digits {
    std::string digits;
    int order = 0;
};
Digits shortestDigits(std::string_view text) {
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    Digits d;
    for (char c : mantissa)
        if (c != '.') d.digits.push_back(c);
    const std::size_t first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    d.order = static_cast<int>(point) - static_cast<int>(first) - 1;
    if (e != std::string_view::npos) d.order += std::stoi(std::string(text.substr(e + 1)));
    return d;
}

}  // namespace

// The text std::to_chars gives without a format, whatever the C++ library: the shortest digits
// that read back as the same double, in fixed notation unless the exponent form is shorter, with
// an exponent of at least two digits ("1e+05", "40000.5", "1.5e-07"). Written with fmt, not
// printf, so that the window's locale cannot change a message.
std::string describe(double v) {
    if (!std::isfinite(v) || v == 0) return fmt::format("{}", v);
    const std::string sign = std::signbit(v) ? "-" : "";
    const double magnitude = std::fabs(v);
    const Digits d = shortestDigits(fmt::format("{}", magnitude));
    const int n = static_cast<int>(d.digits.size());

    std::string exponent = d.digits.substr(0, 1);
    if (n > 1) exponent.append(".").append(d.digits, 1);
    exponent += fmt::format("e{}{:02}", d.order < 0 ? '-' : '+', std::abs(d.order));

    std::string fixed;
    if (d.order >= n - 1)  // a whole number: its exact digits, as printf's %f writes them
        fixed = fmt::format("{:.0f}", magnitude);
    else if (d.order >= 0)
        fixed.append(d.digits, 0, d.order + 1).append(".").append(d.digits, d.order + 1);
    else
        fixed.append("0.").append(-d.order - 1, '0').append(d.digits);
    return sign + (fixed.size() <= exponent.size() ? fixed : exponent);
}

}  // namespace diffraction::detail
