#include "core/diffraction.h"
#include "core/source_plane.h"

namespace diffraction {

void Diffraction::PLACE_SOURCES(const SourceList& sources) {
    if (S.XC == 0) return SETUP_SCENE(sources);
    checkSources(sources);
    settle();
    for (int i = 1; i <= 100; ++i)
        for (int j = 1; j <= 100; ++j) S.SRC(i, j, 0) = 0;
    for (const Point p : sources) S.SRC(p.x / 2, p.y / 2, 0) = 1;
    // The source plane as setup draws it, with the screen plane left as it is.
    Pic1.Cls();
    Pic1.FillColor = RGB(255, 255, 0);
    S.IST.clear();
    S.KIST = 0;
    PlaneFrame(Pic1, S.XC);
    listAndDrawSources();
    Pic1.Refresh();
}

}  // namespace diffraction
