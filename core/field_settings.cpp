// The preamble and the closing mean that both field computations share, with the same checks,
// so that the fast one raises what the plain loops raise, where they raise it.
#include "core/field_settings.h"

#include "core/leading_number.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction {

float nextFrequency(float F) { return single(F + 5.0, "частота"); }

std::string frequencyText(float F) { return detail::describe(static_cast<double>(F) / 5); }

double waveNumber(const std::string& frequencyText) {
    return finite(readLeadingNumber(frequencyText) * 0.01, "волновое число");
}

void readFieldSettings(State& S, const Controls& C) {
    S.L = static_cast<float>(sub<std::int32_t>(300, C.SliderL()));
    S.T = waveNumber(C.Text1());
    S.HS = drawingStep(C.Slider1());
    S.L2 = single(static_cast<double>(S.L) * S.L, "квадрат высоты");
    S.TOTAL_MS = 0;
}

void finishField(State& S) {
    // Divides by the nominal number of samples, (200 / HS)^2, not by the (200 \ HS + 1)^2
    // points visited: the mean comes out slightly high, and the brightness depends on it so.
    S.TOTAL_MS = single(static_cast<double>(mul(S.HS, S.HS)) * S.TOTAL_MS / (kGridLast * kGridLast),
                        "средняя интенсивность");
    // The only place that clears the stop flag.
    S.STP = 0;
}

}  // namespace diffraction
