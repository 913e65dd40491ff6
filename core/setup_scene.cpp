#include "core/diffraction.h"
#include "core/field_settings.h"
#include "core/source_plane.h"
#include "state/checked.h"
#include "state/grid.h"

namespace diffraction {

float Diffraction::uniform() {
    // std::generate_canonical<float> can return exactly 1 here; 24 bits times 2^-24 cannot.
    return static_cast<float>(random_() >> 8) * 0x1p-24f;
}

void Diffraction::SETUP_SCENE() { setup(nullptr); }

void Diffraction::SETUP_SCENE(const SourceList& sources) {
    checkSources(sources);
    setup(&sources);
}

void Diffraction::setup(const SourceList* sources) {
    settle();
    C.setCommand1Enabled(false);
    S.XC = 30;
    Pic1.Cls();
    Pic2.Cls();
    S.HS = drawingStep(C.Slider1());

    for (S.X = 1; S.X <= 100; ++S.X)
        for (S.Y = 1; S.Y <= 100; ++S.Y) {
            S.SRC(S.X, S.Y, 1) = static_cast<float>(2 * S.X);
            S.SRC(S.X, S.Y, 2) = static_cast<float>(2 * S.Y);
            S.SRC(S.X, S.Y, 0) = 0;
        }
    for (S.X = 1; S.X <= kGridLast; ++S.X)
        for (S.Y = 1; S.Y <= kGridLast; ++S.Y) {
            S.SCR(S.X, S.Y, 1) = S.X;
            S.SCR(S.X, S.Y, 3) = S.Y;
            S.SCR(S.X, S.Y, 2) = 0;
        }

    if (sources) {
        for (const Point p : *sources) S.SRC(p.x / 2, p.y / 2, 0) = 1;
    } else {
        placeRandom();
    }

    Pic1.FillColor = RGB(255, 255, 0);
    S.IST.clear();
    S.KIST = 0;
    PlaneFrame(Pic1, S.XC);
    PlaneFrame(Pic2, S.XC);
    listAndDrawSources();
    Pic1.Refresh();
    Pic2.Refresh();
}

void Diffraction::placeRandom() {
    // The first draw of a pair gives the row j, the second the column i; a pair that lands on a
    // point already taken leaves a single source there.
    for (S.X = 1; S.X <= 30; ++S.X) {
        const float r1 = uniform();
        const float r2 = uniform();
        const std::int16_t i = toInt16(static_cast<double>(r2) * 80 + 10);
        const std::int16_t j = toInt16(static_cast<double>(r1) * 80 + 10);
        S.SRC(i, j, 0) = 1;
    }
}

void Diffraction::listAndDrawSources() {
    // Column by column, so the list is ordered by x, then by y; the field sums in this order.
    for (S.I = 1; S.I <= 100; ++S.I)
        for (S.Y = 1; S.Y <= 100; ++S.Y)
            if (S.SRC(S.I, S.Y, 0) > 0) {
                Pic1.Circle(toInt32(S.XC + static_cast<double>(S.SRC(S.I, S.Y, 1))),
                            toInt32(static_cast<double>(S.SRC(S.I, S.Y, 2)) + 30), 3,
                            RGB(255, 255, 0));
                S.KIST = add<std::int16_t>(S.KIST, 1);
                S.IST(S.KIST, 1) = S.SRC(S.I, S.Y, 1);
                S.IST(S.KIST, 2) = S.SRC(S.I, S.Y, 2);
            }
}

void Diffraction::checkSources(const SourceList& sources) {
    if (static_cast<int>(sources.size()) > kMaxSources)
        throw Error("источников " + std::to_string(sources.size()) +
                    ", а их может быть не больше " + std::to_string(kMaxSources));
    for (const Point p : sources)
        if (!onGrid(p))
            throw Error("источник (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                        ") не на сетке: координаты — чётные числа от 20 до 180");
}

}  // namespace diffraction
