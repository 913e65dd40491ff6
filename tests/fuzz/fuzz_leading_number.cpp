// Feeds arbitrary text to the leading-number reader. Blanks, tabs and line feeds count for
// nothing wherever they stand, so the text must read exactly (to the bit, sign of zero included)
// as it does with them removed, and both must agree with the C library's strtod on the longest
// start of the compact text made of number characters (a comma read as a full stop); a number
// beyond the range of double raises Error in all readings. Any other outcome (another exception, a
// crash, a sanitizer report, a disagreement, a result that is not finite) is a finding.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/leading_number.h"
#include "state/state.h"

namespace {

// The reader's result, or nothing when it raised Error.
std::optional<double> reading(std::string_view text) {
    try {
        return diffraction::readLeadingNumber(text);
    } catch (const diffraction::Error&) {
        return std::nullopt;
    }
}

// strtod on the longest start made only of digits, signs, decimal marks and e/E, each comma
// made a full stop (the reader takes both as the decimal mark): no blanks for it to skip, no
// hexadecimal, infinity or NaN spellings, so its grammar is the plain decimal one. The process
// runs in the C locale, where the full stop is the decimal mark.
std::optional<double> byStrtod(const std::string& compact) {
    std::string start = compact.substr(0, compact.find_first_not_of("0123456789+-.,eE"));
    for (char& c : start)
        if (c == ',') c = '.';
    errno = 0;
    const double value = std::strtod(start.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

std::string show(const std::optional<double>& v) {
    if (!v) return "Error";
    char s[40];
    std::snprintf(s, sizeof s, "%.17g", *v);
    return s;
}

bool same(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return !a && !b;
    return std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

[[noreturn]] void finding(const char* what, const std::optional<double>& got,
                          const std::optional<double>& expected) {
    std::fprintf(stderr, "fuzz_leading_number: %s: got %s, expected %s\n", what, show(got).c_str(),
                 show(expected).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') compact.push_back(c);

    const std::optional<double> got = reading(text);
    if (got && !std::isfinite(*got)) finding("result is not finite", got, std::nullopt);
    const std::optional<double> withoutBlanks = reading(compact);
    if (!same(got, withoutBlanks)) finding("blanks changed the reading", got, withoutBlanks);
    const std::optional<double> expected = byStrtod(compact);
    if (!same(got, expected)) finding("strtod reads otherwise", got, expected);
    return 0;
}
