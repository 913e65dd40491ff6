#include "core/leading_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "state/error.h"

namespace diffraction {

namespace {

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The longest prefix of `s` (blanks already removed) that forms a number, or "" if none does.
std::string_view numberPrefix(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t mantissaStart = i;
    while (i < s.size() && digit(s[i])) ++i;
    bool anyDigit = i > mantissaStart;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < s.size() && digit(s[i])) ++i;
        anyDigit = anyDigit || i > fraction;
    }
    if (!anyDigit) return {};
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t exponent = i;
        while (i < s.size() && digit(s[i])) ++i;
        if (i > exponent) end = i;  // an exponent without digits is not part of the number
    }
    return s.substr(0, end);
}

// The power of ten of a nonzero number in decimal form: 0 for 1..9.99, -1 for 0.1..0.999.
long long decimalOrder(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    long long order = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::size_t i = e + 1;
        const bool minus = number[i] == '-';
        if (number[i] == '+' || minus) ++i;
        long long exponent = 0;
        for (; i < number.size() && exponent < 1'000'000'000; ++i)
            exponent = exponent * 10 + (number[i] - '0');
        order += minus ? -exponent : exponent;
    }
    return order;
}

// The start of a text for a message, cut at a character boundary.
std::string excerpt(std::string_view text) {
    if (text.size() <= 40) return std::string(text);
    std::size_t n = 40;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n)) + "…";
}

}  // namespace

double readLeadingNumber(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!ignored(c)) compact.push_back(c);

    std::string_view number = numberPrefix(compact);
    if (number.empty()) return 0;
    const bool negative = number.front() == '-';
    if (number.front() == '+' || negative) number.remove_prefix(1);

    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    // from_chars reports underflow and overflow alike; only a number of at least 1 overflows.
    if (ec == std::errc::result_out_of_range) {
        if (decimalOrder(number) < 0) return negative ? -0.0 : 0.0;
        throw Error("частота «" + excerpt(text) + "» слишком велика для вычисления");
    }
    return negative ? -value : value;
}

}  // namespace diffraction
