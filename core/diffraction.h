// The program's operations over the shared state, the controls and the three pictures.
// Operations take no arguments and return nothing; they talk through the state record.
#pragma once

#include <filesystem>
#include <random>
#include <vector>

#include "core/controls.h"
#include "render/painters.h"
#include "render/surface.h"
#include "state/state.h"

namespace diffraction {

namespace field {
struct KernelSeam;
struct RunAhead;
}  // namespace field

// Which field computation CALC_FIELD uses. Auto picks the fastest the processor supports;
// Portable forces the fast computation's plain C++ path, which every processor runs; Reference
// the plain step-by-step loops.
enum class FieldPath { Auto, Portable, Reference };

class Diffraction {
public:
    explicit Diffraction(Controls& controls) : C(controls) {}
    Diffraction(const Diffraction&) = delete;
    Diffraction& operator=(const Diffraction&) = delete;

    void LOAD_RAD();
    void SETUP_SCENE();
    void CALC_FIELD();
    void CALC_FIELD_REFERENCE();
    void START_RUN();
    // One white-light step's additions into COL: SCR plane 2 times Y_RAD times row NRAD of RAD.
    void accumulateColours();
    void PAINT_MURV() { render::PAINT_MURV(S, C.SliderY(), Pic2, PicBUF); }
    void PAINT_COLMURV() { render::PAINT_COLMURV(S, C.SliderY(), Pic2, PicBUF); }

    State S;
    Surface Pic1, Pic2, PicBUF;

    // Folders searched for RAD635.DAT after the current directory, in order.
    std::vector<std::filesystem::path> dataFolders;
    FieldPath fieldPath = FieldPath::Auto;
    // A seam for tests only: disturbs the vector kernel's values or switches its guard off.
    // Null in the program.
    const field::KernelSeam* seam = nullptr;

    // Runs nested inside the event points of white-light runs, at most this many on the stack.
    // The deepest one computes without processing events; what waits runs at a shallower event
    // point or in the main loop. Measured per level through the window's event dispatch: 2.0 KB
    // (3.2 KB under AddressSanitizer); 64 levels take 130 KB (210 KB), and the window's nesting
    // tests pass on a stack of 384 KB under AddressSanitizer: safe on a 1 MB thread stack, with
    // room for a message box's event loop at the deepest level. Up to 64 levels nothing changes.
    static constexpr int kMaxRunDepth = 64;
    int runDepth() const { return runDepth_; }  // START_RUN calls on the stack now

private:
    // What both field computations do before and after their loops, with the same checks.
    void readFieldSettings();  // L, T, HS and L2 from the controls; TOTAL_MS = 0
    void finishField();        // TOTAL_MS from the sum to the mean; STP = 0
    // One white-light step's field and colour sums, from steps computed ahead when it can.
    void whiteLightStep(field::RunAhead& run);
    Controls& C;
    int runDepth_ = 0;  // START_RUN calls on the stack
    // Unseeded on purpose: every start places the same sources.
    std::mt19937 random_;
    float uniform();  // in [0, 1): 24 random bits times 2^-24
};

}  // namespace diffraction
