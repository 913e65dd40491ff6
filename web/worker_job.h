// A white-light block's piece as the page's thread hands it to a worker: the doubles of one
// header, in this order (web/workers.js and web/worker.js index it by these numbers), beside the
// piece's points and the sources.
#pragma once

namespace diffraction::web::job {

enum Slot : int {
    kPoints,  // real points of the piece; the rest of its last group is padding
    kGroups,  // groups of four points in the piece
    kCount,   // sources
    kSteps,
    kL2,
    kSxMin,
    kSxMax,
    kSyMin,
    kSyMax,
    kDelta,
    kT,                         // kT + k: the wave number of step k
    kGuard = kT + 32,           // kGuard + k: the guard of step k
    kRecomputed = kGuard + 32,  // out: the piece's tally
    kLibm,
    kSize
};

}  // namespace diffraction::web::job
