// The readout: the numbers of the next computation in words a teacher says aloud, written once
// for every front end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/controls.h"

namespace diffraction {

// What the next computation would use, as the controls stand now.
struct RunSettings {
    enum class Frequency { Number, NoNumber, TooLarge };
    bool whiteLight = false;
    Frequency frequency = Frequency::Number;
    double field = 0;  // the number read from the field, when it is one (0 otherwise)
    int height = 0;    // 300 - SliderL
    int sources = 0;   // KIST
    bool operator==(const RunSettings&) const = default;
};

// Reads the controls; never raises. The field's number counts in monochrome only.
RunSettings nextRun(const Controls& controls, int sources);

// The readout's lines, for the next run and the picture on the screen (none before the first
// run, or after a stopped painting), before or after «Установка»:
//   500 ТГц · λ ≈ 600 нм            (or: белый свет, 450–740 ТГц; частота 0 — введите число;
//                                    частота слишком велика)
//   высота 250 · источников 30
//   — нажмите «Старт»               (when the next run differs from the picture; before
//                                    «Установка»: сначала «Установка»)
// Never raises.
std::string readoutText(const RunSettings& next, bool setUp,
                        const std::optional<RunSettings>& shown);

// The readout's lines on one line, as Показ shows them beneath the picture: joined by « · », the
// call to press «Старт» after a space, as a sentence goes on:
//   500 ТГц · λ ≈ 600 нм · высота 250 · источников 30 — нажмите «Старт»
// Never raises.
std::string readoutLine(std::string_view lines);

}  // namespace diffraction
