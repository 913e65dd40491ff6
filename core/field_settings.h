// What every field computation reads before its loops and does after them.
#pragma once

#include <cstdint>
#include <string>

#include "core/leading_number.h"
#include "state/checked.h"
#include "state/error.h"

namespace diffraction {

// The drawing step from its slider. A step below 1 would never end a sampling loop.
inline std::int16_t drawingStep(int value) {
    if (value < 1 || value > 200)
        throw Error("шаг рисования " + std::to_string(value) + " вне 1..200");
    return static_cast<std::int16_t>(value);
}

// The wave number T that a frequency text stands for: its leading number times 0.01.
inline double waveNumber(const std::string& frequencyText) {
    return finite(readLeadingNumber(frequencyText) * 0.01, "волновое число");
}

}  // namespace diffraction
