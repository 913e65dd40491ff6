// The program's operations over the shared state, the controls and the three pictures.
// Operations take no arguments and return nothing; they talk through the state record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/controls.h"
#include "core/picture_description.h"
#include "core/source_plane.h"
#include "render/surface.h"
#include "state/state.h"

namespace diffraction {

namespace field {
class BlockEngine;
class BlockRunner;
struct Kernels;
struct KernelSeam;
struct RunAhead;
struct FieldStats;
struct WhiteLightStats;
struct WorkSpace;
}  // namespace field

// Which field computation CALC_FIELD uses: the fast one, with the kernels of `kernels`, or the
// plain step-by-step loops.
enum class FieldPath { Fast, Reference };

class Diffraction {
public:
    explicit Diffraction(Controls& controls);
    ~Diffraction();
    Diffraction(const Diffraction&) = delete;
    Diffraction& operator=(const Diffraction&) = delete;

    void LOAD_RAD();
    void SETUP_SCENE();
    // Setup with these sources in place of the random ones.
    void SETUP_SCENE(const SourceList& sources);
    // The sources replaced by these (at most 60, on the grid): SRC plane 0 marks exactly them,
    // IST lists them in setup's order, and Pic1 shows them as setup draws them; the screen plane
    // stays as it is until the next run. Before setup, the setup with these sources.
    void PLACE_SOURCES(const SourceList& sources);
    // A new random set drawn from setup's generator as setup draws it, in IST's order.
    SourceList randomSources();
    void CALC_FIELD();
    void CALC_FIELD_REFERENCE();
    void START_RUN();
    // One white-light step's additions into COL: SCR plane 2 times Y_RAD times row NRAD of RAD.
    void accumulateColours();
    void PAINT_MURV();
    void PAINT_COLMURV();

    // Brings SCR plane 2 and COL up to the white-light steps taken so far. A white-light run
    // leaves them behind between its event points; everything that reads or writes the state
    // from outside the operations, at an event point or after a run, calls this first (the
    // window's error boundary does before every handler, the operations do on entry).
    void settle();

    State S;
    Surface Pic1, Pic2, PicBUF;
    // The settings of the picture on Pic2, for what the front ends tell a screen reader; a
    // painter that paints nothing (no step yet) or raises leaves it.
    ScreenPicture onPic2;

    // Folders searched for RAD635.DAT after the current directory, in order.
    std::vector<std::filesystem::path> dataFolders;
    FieldPath fieldPath = FieldPath::Fast;
    // The implementation of the fast kernels (kernels/kernels.h): the program's choice, made once
    // at start; tests and benchmarks may name another.
    const field::Kernels* kernels;
    // A seam for tests only: disturbs the vector kernel's values or switches its guard off.
    // Null in the program.
    const field::KernelSeam* seam = nullptr;
    // Where white-light blocks run when not on the program's own threads (the page's workers,
    // with kernels of their own); null: on them.
    field::BlockRunner* blockRunner = nullptr;

    // Runs nested inside the event points of white-light runs, at most this many on the stack.
    // The deepest one still processes events, but a run requested there does not start inside
    // it: it is remembered, one for all requests (each run reads the controls when it starts),
    // and starts when the deepest run ends; when that run raises, the request goes with it.
    // Measured per level through the window's event dispatch: 2.0 KB (3.2 KB under
    // AddressSanitizer); 64 levels take 130 KB (210 KB), and the window's nesting tests pass on a
    // stack of 384 KB under AddressSanitizer: safe on a 1 MB thread stack, with room for a
    // message box's event loop at the deepest level. Up to 64 levels nothing changes.
    static constexpr int kMaxRunDepth = 64;
    int runDepth() const { return runDepth_; }  // START_RUN calls on the stack now
    // Runs that have ended, each with its picture painted: a front end tells a screen reader.
    int runsEnded() const { return runsEnded_; }

    // A block of white-light steps computed ahead keeps the window from its events no longer
    // than this, or than twice a single step if that is longer (tests set it high, so that
    // blocks grow by doubling alone).
    double shortestGap = 0.025;
    // Seconds on a steady clock, by which blocks are sized; a seam for tests, null in the program.
    std::function<double()> clock;

    // What the last CALC_FIELD that took the fast computation met, and the white-light counts
    // since they were last cleared: for tests and benchmarks.
    field::FieldStats& fieldStats();
    const field::FieldStats& fieldStats() const;
    field::WhiteLightStats& whiteLightStats();

private:
    void runOnce();  // one START_RUN
    // One white-light step's field and colour sums, from steps computed ahead when it can.
    void whiteLightStep(field::RunAhead& run);
    double now() const;  // seconds, by `clock` when it is set
    // The white-light block engine over this program's state and work space.
    field::BlockEngine blocks();
    Controls& C;
    std::unique_ptr<field::WorkSpace> work_;
    int runDepth_ = 0;  // START_RUN calls on the stack
    int runsEnded_ = 0;
    bool runPending_ = false;  // a run requested at the bound
    // Unseeded on purpose: every start places the same sources.
    std::mt19937 random_;
    float uniform();                        // in [0, 1): 24 random bits times 2^-24
    void setup(const SourceList* sources);  // null: the random sources
    void placeRandom();
    // Steps 11 of setup: IST from SRC plane 0, column by column, and a disc on Pic1 for each.
    void listAndDrawSources();
    static void checkSources(const SourceList& sources);
};

}  // namespace diffraction
