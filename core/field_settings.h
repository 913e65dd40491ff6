// What every field computation reads before its loops and does after them, and the frequencies
// of a white-light run's steps as the frequency field shows them.
#pragma once

#include <cstdint>
#include <string>

#include "core/controls.h"
#include "state/error.h"
#include "state/grid.h"
#include "state/state.h"

namespace diffraction {

// The drawing step from its slider. A step below 1 would never end a sampling loop.
inline std::int16_t drawingStep(int value) {
    if (value < 1 || value > kGridLast)
        throw Error("шаг рисования " + std::to_string(value) + " вне 1.." +
                    std::to_string(kGridLast));
    return static_cast<std::int16_t>(value);
}

// The wave number T that a frequency text stands for: its leading number times 0.01.
double waveNumber(const std::string& frequencyText);

// The frequencies of a white-light run: kFirstFrequency, then each the one before plus 5, stored
// single, while at most kLastFrequency.
inline constexpr float kFirstFrequency = 450;
inline constexpr float kLastFrequency = 740;
float nextFrequency(float F);

// F / 5 as the frequency field shows it during a white-light run: "90" ... "148".
std::string frequencyText(float F);

// What both field computations do before their loops: L, T, HS and L2 from the controls, and
// TOTAL_MS = 0, with the plain loops' checks.
void readFieldSettings(State& S, const Controls& C);

// What both do after them: TOTAL_MS from the sum to the mean, and STP = 0.
void finishField(State& S);

}  // namespace diffraction
