// A program without a window for the core and render tests: fake controls, the operations over
// their state, and the ways of building a scene that several tests share.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>

#include "core/diffraction.h"
#include "core/rad_table.h"
#include "support/fake_controls.h"

namespace diffraction {

// A field path by its name in the parameters a test prints.
inline void PrintTo(FieldPath path, std::ostream* os) {
    *os << (path == FieldPath::Auto       ? "Auto"
            : path == FieldPath::Portable ? "Portable"
                                          : "Reference");
}

struct SceneFixture {
    FakeControls controls;
    std::unique_ptr<Diffraction> d = std::make_unique<Diffraction>(controls);
    State& S = d->S;

    // The screen's coordinates in SCR planes 1 and 3 as setup fills them, without placing any
    // source or touching the intensities.
    void gridOnly() {
        for (int x = 1; x <= 200; ++x)
            for (int y = 1; y <= 200; ++y) {
                S.SCR(x, y, 1) = static_cast<float>(x);
                S.SCR(x, y, 3) = static_cast<float>(y);
            }
    }
    // No source in the list.
    void clearSources() {
        S.IST.clear();
        S.KIST = 0;
    }
    // One more source at (x, y) on the source plane.
    void addSource(float x, float y) {
        ++S.KIST;
        S.IST(S.KIST, 1) = x;
        S.IST(S.KIST, 2) = y;
    }
    // The committed spectral table into RAD.
    void loadTable() {
        std::ifstream in(DIFFRACTION_SOURCE_DIR "/data/RAD635.DAT");
        readRadTable(in, S, "RAD635.DAT");
    }
};

}  // namespace diffraction
