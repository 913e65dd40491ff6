#include "core/leading_number.h"

#include <fast_float/fast_float.h>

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
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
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

    const std::size_t length = numberPrefix(compact).size();
    if (length == 0) return 0;
    compact.resize(length);
    // The decimal mark a Russian user types reads as the full stop.
    if (const std::size_t comma = compact.find(','); comma != compact.npos) compact[comma] = '.';
    std::string_view number = compact;
    const bool negative = number.front() == '-';
    if (number.front() == '+' || negative) number.remove_prefix(1);

    // Correctly rounded, as strtod; a number too small for double reads zero (or the nearest
    // subnormal), one too large reads infinity, which only a number of at least 1 can give.
    double value = 0;
    fast_float::from_chars(number.data(), number.data() + number.size(), value,
                           fast_float::chars_format::general);
    if (std::isinf(value))
        throw Error("частота «" + excerpt(text) + "» слишком велика для вычисления");
    return negative ? -value : value;
}

}  // namespace diffraction
