// The field computation written step by step: every single-precision store is a float at that
// moment, everything else a double, the additions in the order given. The fast computation is
// held against this one bit for bit.
#include <cmath>

#include "core/diffraction.h"
#include "core/field_settings.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction {

void Diffraction::CALC_FIELD_REFERENCE() {
    readFieldSettings(S, C);

    const std::int16_t stepX = S.HS;
    for (S.X = 0; S.X <= kGridLast; S.X = add(S.X, stepX)) {
        const std::int16_t stepY = S.HS;
        for (S.Y = 0; S.Y <= kGridLast; S.Y = add(S.Y, stepY)) {
            S.totSin = 0;
            S.totCos = 0;
            const std::int16_t count = S.KIST;
            for (S.NIST = 1; S.NIST <= count; S.NIST = add<std::int16_t>(S.NIST, 1)) {
                const double ddy = static_cast<double>(S.IST(S.NIST, 2)) - S.SCR(S.X, S.Y, 3);
                const double dy2 = ddy * ddy;
                const double ddx = static_cast<double>(S.IST(S.NIST, 1)) - S.SCR(S.X, S.Y, 1);
                const double dx2 = ddx * ddx;
                S.R2 = std::sqrt(dx2 + dy2 + S.L2);
                const double phase = finite(S.R2 * S.T, "фаза волны");
                S.totSin = single(S.totSin + finite(std::sin(phase), "синус"), "сумма синусов");
                S.totCos =
                    single(S.totCos + finite(std::cos(S.T * S.R2), "косинус"), "сумма косинусов");
            }
            S.SCR(S.X, S.Y, 2) = single(
                static_cast<double>(S.totSin) * S.totSin + static_cast<double>(S.totCos) * S.totCos,
                "интенсивность");
            S.TOTAL_MS = single(static_cast<double>(S.TOTAL_MS) + S.SCR(S.X, S.Y, 2),
                                "сумма интенсивностей");
        }
    }
    finishField(S);
}

}  // namespace diffraction
