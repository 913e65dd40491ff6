// A white-light block's piece as one array of doubles, for a kernel that runs in another memory
// (the page's workers): the StepsJob's numbers, the piece's groups, and on the way back what the
// kernel met. The slots are written once, here; the page's scripts get them at build time
// (web/contract.cpp), and both C++ sides pack and unpack with these functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/white_light_blocks.h"
#include "state/grid.h"

namespace diffraction::field::piece {

// Each slot's name and how many doubles it holds, in their order.
#define DIFFRACTION_PIECE_SLOTS(X)                                               \
    X(Points, 1) /* real points of the piece; the rest of its last group pads */ \
    X(Groups, 1) /* groups of four points in the piece */                        \
    X(Count, 1)  /* sources */                                                   \
    X(Steps, 1)                                                                  \
    X(L2, 1)                                                                     \
    X(SxMin, 1)                                                                  \
    X(SxMax, 1)                                                                  \
    X(SyMin, 1)                                                                  \
    X(SyMax, 1)                                                                  \
    X(Delta, 1)                                                                  \
    X(T, kMaxBlockSteps)     /* T + k: the wave number of step k */              \
    X(Guard, kMaxBlockSteps) /* Guard + k: the guard of step k */                \
    X(Block, 1)              /* Chain::block */                                  \
    X(GoesOnFrom, 1)         /* Chain::goesOnFrom */                             \
    X(CarriedT, 1)                                                               \
    X(CarriedTmax, 1)                                                            \
    X(Rotations, 1)                                                              \
    X(Recomputed, 1) /* out: the piece's tally */                                \
    X(Libm, 1)

// kPoints, kGroups, … the first double of each slot; kSize doubles in all.
enum Slot : int {
#define DIFFRACTION_PIECE_SLOT(name, width) k##name, k##name##End_ = k##name + (width)-1,
    DIFFRACTION_PIECE_SLOTS(DIFFRACTION_PIECE_SLOT)
#undef DIFFRACTION_PIECE_SLOT
        kSize
};

// What the kernel's side answers for a piece, and the pool for a block.
enum Result : int {
    kUnavailable = -2,  // the pool took nothing (it has no workers, or one failed)
    kDoesNotFit = -1,   // larger than the buffers, or not a piece at all: nothing computed
    kNotFinite = 0,     // some phase was not finite: the intensities mean nothing
    kDone = 1,
};

// The most points and sources a piece may hold: the whole grid, and the rotation's sources.
inline constexpr std::size_t kMaxPoints = 4 * ((gridSide(1) * gridSide(1) + 3) / 4);
inline constexpr int kMaxSources = 1000;

// Which block of a run's chain a piece belongs to (1, 2, … as the program hands them out), and
// the block whose rotation it goes on from (0: none, an accurate start). A runner that computed
// the same groups of that block goes on from the rotation they left (StepsJob::resume, with
// carriedT, carriedTmax and rotations), any other starts them accurately: the intensities are
// the same bits either way.
struct Chain {
    std::uint64_t block = 0, goesOnFrom = 0;
};

// The job's numbers, and groups [0, groups) as the piece, into `header`; its tally cleared.
// job.resume holds exactly when chain.goesOnFrom is not 0.
inline void pack(const StepsJob& job, std::size_t groups, double* header, Chain chain = {}) {
    for (int i = 0; i < kSize; ++i) header[i] = 0;
    header[kPoints] = static_cast<double>(job.points);
    header[kGroups] = static_cast<double>(groups);
    header[kCount] = job.count;
    header[kSteps] = job.steps;
    header[kL2] = job.L2;
    header[kSxMin] = job.sxMin;
    header[kSxMax] = job.sxMax;
    header[kSyMin] = job.syMin;
    header[kSyMax] = job.syMax;
    header[kDelta] = job.delta;
    for (int k = 0; k < kMaxBlockSteps; ++k) {
        header[kT + k] = job.T[k];
        header[kGuard + k] = job.guard[k];
    }
    header[kBlock] = static_cast<double>(chain.block);
    header[kGoesOnFrom] = static_cast<double>(chain.goesOnFrom);
    if (job.resume) {
        header[kCarriedT] = job.carriedT;
        header[kCarriedTmax] = job.carriedTmax;
        header[kRotations] = job.rotations;
    }
}

// The piece's groups from `header`, the job's numbers into `job` (its buffers are the
// caller's, its carry null) and its chain into `chain`; 0 when the header is no piece that fits
// kMaxPoints and kMaxSources, or names a chain that is not one.
inline std::size_t unpack(const double* header, StepsJob& job, Chain* chain = nullptr) {
    const double groups = header[kGroups], count = header[kCount];
    const double steps = header[kSteps], points = header[kPoints];
    const double block = header[kBlock], from = header[kGoesOnFrom];
    const double rotations = header[kRotations];
    const auto whole = [](double v) {
        return v >= 0 && v <= 0x1p53 && v == static_cast<std::uint64_t>(v);
    };
    if (!(groups >= 1 && 4 * groups <= kMaxPoints && count >= 1 && count <= kMaxSources &&
          steps >= 1 && steps <= kMaxBlockSteps && points >= 1 && points <= 4 * groups &&
          whole(block) && whole(from) && whole(rotations) && rotations <= kMaxRotations))
        return 0;
    if (chain) *chain = {static_cast<std::uint64_t>(block), static_cast<std::uint64_t>(from)};
    job.resume = from != 0;
    job.carry = nullptr;
    job.carriedT = header[kCarriedT];
    job.carriedTmax = header[kCarriedTmax];
    job.rotations = static_cast<int>(rotations);
    job.points = static_cast<std::size_t>(points);
    job.count = static_cast<int>(count);
    job.steps = static_cast<int>(steps);
    job.L2 = header[kL2];
    job.sxMin = header[kSxMin];
    job.sxMax = header[kSxMax];
    job.syMin = header[kSyMin];
    job.syMax = header[kSyMax];
    job.delta = header[kDelta];
    for (int k = 0; k < kMaxBlockSteps; ++k) {
        job.T[k] = header[kT + k];
        job.guard[k] = header[kGuard + k];
    }
    return static_cast<std::size_t>(groups);
}

// The tally travels in the header's last slots.
inline void packTally(const FieldTally& tally, double* header) {
    header[kRecomputed] = static_cast<double>(tally.recomputed);
    header[kLibm] = static_cast<double>(tally.libm);
}
inline FieldTally unpackTally(const double* header) {
    FieldTally tally;
    tally.recomputed = static_cast<std::int64_t>(header[kRecomputed]);
    tally.libm = static_cast<std::int64_t>(header[kLibm]);
    return tally;
}

}  // namespace diffraction::field::piece
