#include "core/readout.h"

#include <fmt/format.h>

#include <cmath>

#include "core/leading_number.h"

namespace diffraction {

namespace {

// The frequency in ТГц (the field's number times 5) and the wavelength c / f to the nanometre,
// ties to even: 100 gives «500 ТГц · λ ≈ 600 нм», 90 «450 ТГц · λ ≈ 666 нм».
std::string frequencyLine(double field) {
    const double terahertz = field * 5;
    std::string number = fmt::format("{}", terahertz);
    for (char& c : number)
        if (c == '.') c = ',';
    const double nanometres = 299792458.0 / (terahertz * 1000);
    if (!(nanometres < 1e9)) return number + " ТГц · λ > 1 м";
    return fmt::format("{} ТГц · λ ≈ {} нм", number,
                       static_cast<long long>(std::nearbyint(nanometres)));
}

}  // namespace

RunSettings nextRun(const Controls& controls, int sources) {
    RunSettings next;
    next.whiteLight = controls.Check1() == 1;
    next.height = 300 - controls.SliderL();
    next.sources = sources;
    if (next.whiteLight) return next;
    try {
        // The number the computation reads. Every distance it takes is below 1000 (the planes
        // are 200 wide and at most 300 apart), so a wave number, the number times 0.01, that
        // stays finite times 1000 computes.
        const double field = readLeadingNumber(controls.Text1());
        if (!std::isfinite(field * 0.01 * 1000)) {
            next.frequency = RunSettings::Frequency::TooLarge;
        } else if (!(field > 0)) {
            next.frequency = RunSettings::Frequency::NoNumber;
        } else {
            next.field = field;
        }
    } catch (const std::exception&) {  // a number beyond double, or any other failure
        next.frequency = RunSettings::Frequency::TooLarge;
    }
    return next;
}

std::string readoutText(const RunSettings& next, bool setUp,
                        const std::optional<RunSettings>& shown) {
    try {
        std::string text =
            next.whiteLight ? "белый свет, 450–740 ТГц"
            : next.frequency == RunSettings::Frequency::NoNumber ? "частота 0 — введите число"
            : next.frequency == RunSettings::Frequency::TooLarge ? "частота слишком велика"
                                                                 : frequencyLine(next.field);
        text += "\nвысота " + std::to_string(next.height);
        if (!setUp) return text + "\nсначала «Установка»";
        text += " · источников " + std::to_string(next.sources);
        if (shown != next) text += "\n— нажмите «Старт»";
        return text;
    } catch (const std::exception&) {  // no memory for a few words: an empty readout
        return {};
    }
}

std::string readoutLine(std::string_view lines) {
    try {
        std::string line;
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            const std::string_view part = lines.substr(0, end);
            if (!part.empty()) {
                if (!line.empty()) line += part.starts_with("—") ? " " : " · ";
                line += part;
            }
            if (end == lines.npos) break;
            lines.remove_prefix(end + 1);
        }
        return line;
    } catch (const std::exception&) {  // no memory for a few words: an empty line
        return {};
    }
}

}  // namespace diffraction
