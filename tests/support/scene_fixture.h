// A program without a window for the core and render tests: fake controls, the operations over
// their state, and the ways of building a scene that several tests share.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/diffraction.h"
#include "core/rad_table.h"
#include "kernels/kernels.h"
#include "support/fake_controls.h"

namespace diffraction {

// The paths a test compares: the plain loops, by this name, or the fast computation with an
// implementation of the kernels, by its name ("portable", "avx2", …).
inline constexpr const char* kReference = "reference";

// Every implementation of the kernels built into this program, by name: what tests compare with
// the plain loops. A test skips those this processor lacks; KernelChoice.AgreesWithTheProcessors
// Flags holds that none is lacking that the processor's flags list.
inline std::vector<std::string> kernelNames() {
    std::vector<std::string> names;
    for (const field::Kernels* k : field::builtKernels()) names.push_back(k->name);
    return names;
}

// Whether this processor runs the path.
inline bool pathHere(const std::string& path) {
    return path == kReference || field::findKernels(path) != nullptr;
}
#define SKIP_UNLESS_HERE(path) \
    if (!pathHere(path)) GTEST_SKIP() << (path) << ": not on this processor"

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
    // The path named (kReference or an implementation's name), which must be here (pathHere).
    void usePath(const std::string& path) {
        if (path == kReference) {
            d->fieldPath = FieldPath::Reference;
            return;
        }
        d->fieldPath = FieldPath::Fast;
        d->kernels = field::findKernels(path);
        if (!d->kernels) throw Error(path + ": нет на этом процессоре");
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
