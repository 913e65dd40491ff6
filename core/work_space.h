// What the field computations keep between calls, owned by the program: buffers reused from call
// to call, the white-light steps computed ahead and the counts that tests and benchmarks read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ordered_chunks.h"
#include "kernels/field_fast.h"
#include "kernels/white_light_blocks.h"
#include "state/grid.h"
#include "state/state.h"

namespace diffraction::field {

struct Kernels;

// The sampled grid of a drawing step: side × side points, in groups of four.
struct Grid {
    explicit Grid(int step)
        : step(step),
          side(gridSide(step)),
          points(static_cast<std::size_t>(side) * side),
          groups((points + 3) / 4) {}
    int step, side;
    std::size_t points, groups;
    // Groups handed to a thread at a time: about eight chunks a thread, within [lo, hi]. Every
    // chunk costs an atomic step, and below lo starting another thread costs more than it saves.
    std::size_t chunkGroups(int threads, std::size_t lo, std::size_t hi) const;
    // Offset of point p (X outer, Y inner) from SCR(0, 0, plane).
    std::ptrdiff_t at(std::size_t p) const {
        return static_cast<std::ptrdiff_t>(p / side) * step +
               kGridRow * static_cast<std::ptrdiff_t>(p % side) * step;
    }
    // f(p, at(p)) for the points p in [first, end), in order, without a division per point.
    template <class F>
    void eachPoint(std::size_t first, std::size_t end, F&& f) const {
        if (first >= end) return;
        std::size_t y = first % side;
        std::ptrdiff_t column = at(first) - kGridRow * static_cast<std::ptrdiff_t>(y) * step;
        for (std::size_t p = first; p < end; ++p) {
            f(p, column + kGridRow * static_cast<std::ptrdiff_t>(y) * step);
            if (++y == static_cast<std::size_t>(side)) {
                y = 0;
                column += step;
            }
        }
    }
};

// What each chunk of a computation reports: whether its phases were finite, and its tally.
struct ChunkResults {
    std::vector<char> ok;
    std::vector<FieldTally> tallies;
    void reset(std::size_t chunks) {
        ok.assign(chunks, 0);
        tallies.assign(chunks, {});
    }
    bool allOk() const;
    FieldTally total() const;
};

// Adds step k's intensities of the points [p0, end) to total[k], for every step of the block,
// one point after another: float additions in the plain loops' order give their rounded sums.
void addInPointOrder(const StepsJob& job, std::size_t p0, std::size_t end, float* total);

// Raises the colour sums' overflow when a piece found a sum that is not finite. Intensities are
// at most 2 * KIST^2 and RAD's weights at most 32767, so the 59 sums stay below
// 2 * 10^6 * 6.6 * 59 < 10^9: this fires only when Y_RAD or COL was changed from outside the
// operations.
void checkColourSums(const std::vector<char>& finite);

// The sources IST(1..count) as doubles, and their extent: NaN in all four when some coordinate
// is not finite, which fails every range test.
struct Sources {
    std::vector<double> x, y;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    void gather(const State& S, int count);
    // The gathered sources and their extent into a job.
    void into(PointsAndSources& job) const {
        job.sx = x.data();
        job.sy = y.data();
        job.count = static_cast<int>(x.size());
        job.sxMin = xMin, job.sxMax = xMax, job.syMin = yMin, job.syMax = yMax;
    }
};

// Points [first, end) of the grid from SCR planes 1 and 3 into px, py; the chunk that ends the
// last group fills its padding with the last point.
void gatherPoints(const State& S, const Grid& grid, std::size_t first, std::size_t end, double* px,
                  double* py);

// What the last CALC_FIELD of the kernels read and left, beside FieldWork's buffers: px and py
// hold the coordinate planes it read at the grid's points, intensity what it wrote into SCR
// plane 2. When every input is the same again and plane 2 still holds what it wrote (a run nested
// at an event point of a run that has just computed the same field, «Старт» pressed again), the
// computation would write the same bits, and only the counters are set again.
struct FieldMemo {
    bool valid = false;
    const Kernels* kernels = nullptr;
    int threads = 0;
    double T = 0;
    float L2 = 0;
    std::int16_t HS = 0, KIST = 0;
    std::vector<float> ist;
    // The sum of intensities before the closing mean, and the counters the last point left.
    float total = 0;
    std::int16_t X = 0, Y = 0, NIST = 0;
    float totSin = 0, totCos = 0;
    double R2 = 0;
    FieldStats stats;
};

struct FieldWork {
    std::vector<double> px, py;
    Sources sources;
    std::vector<float> intensity;
    std::vector<float> saved;  // SCR plane 2 as it was where a chunk wrote it
    OrderedChunks chunks;
    ChunkResults results;
    FieldStats last;
    FieldMemo memo;
};

// A block of white-light steps computed ahead, and what it read.
struct Block {
    std::uint64_t owner = 0;  // the run it belongs to (0: none)
    int steps = 0;
    int next = 0;     // the step the run takes next
    int applied = 0;  // steps already in SCR plane 2 and COL
    // The inputs: the wave number of each step, the height squared, the step, the sources and
    // the coordinate planes, as the block read them.
    double T[kMaxBlockSteps] = {};
    float L2 = 0;
    std::int16_t HS = 0, KIST = 0;
    std::vector<float> ist, plane1, plane3;
    // Whether the state may have been changed from outside the run since the coordinate planes
    // were last compared: they are compared only then.
    bool touched = false;
    // Results: intensities step by step (stride points apart), the sums of intensities in the
    // plain loops' order, and what the last point leaves in the counters.
    std::vector<float> intensity;
    std::size_t stride = 0;
    float total[kMaxBlockSteps] = {};
    float lastSin[kMaxBlockSteps] = {}, lastCos[kMaxBlockSteps] = {};
    double lastR2[kMaxBlockSteps] = {};
    // What each step taken adds to COL: the weight Y_RAD and row NRAD of RAD at that step.
    double weight[kMaxBlockSteps] = {};
    float rad[kMaxBlockSteps][3] = {};
    // Whether the work space's carry holds the rotation at the block's last step, or else the
    // runner's pieces do (its number in the runner's chain, 0: they do not); how many rotations
    // from its accurate start, and the largest wave number checked since that start
    // (StepsJob::carriedTmax).
    bool carried = false;
    std::uint64_t elsewhere = 0;
    int rotations = 0;
    double carriedTmax = 0;

    void snapshot(const State& S);  // the inputs other than T
    // Whether S is what the block assumed for its next step.
    bool matches(const State& S) const;
    // Whether the inputs other than T are what the block read (the coordinate planes compared
    // only when `touched`; a caller that found them the same clears it).
    bool sameInputs(const State& S) const;
};

// Counts of a program's white-light steps since they were last cleared.
struct WhiteLightStats {
    std::int64_t blocks = 0;         // blocks computed
    std::int64_t resumedBlocks = 0;  // of them, going on from the rotation of the block before
    std::int64_t stepsAhead = 0;     // steps taken from blocks
    std::int64_t stepsSingle = 0;    // single steps: CALC_FIELD and the colour sums
    std::int64_t evaluations = 0;    // points times sources times steps of the blocks
    std::int64_t recomputed = 0;     // steps of a sum redone with the C library
    std::int64_t libm = 0;           // point-steps beyond the kernel's range
    double longestBlockSeconds = 0;  // the longest time a block took
    // The implementation that computed the last block on the program's own threads (null: none).
    const char* kernels = nullptr;
};

struct WhiteLightWork {
    std::uint64_t runs = 0;          // white-light runs started, for their ids
    std::uint64_t runnerBlocks = 0;  // blocks handed to a runner, for their piece::Chain
    // Calls of settle: after one, the state may have been changed from outside the run.
    std::uint64_t settles = 0;
    Block block;
    // StepsJob::carry for `sources` (at most kCarriedSources) on the finest grid: allocated and
    // written through before a run, so that no block meets its pages' first faults; it grows
    // with the sources of the runs and never shrinks.
    std::vector<double> carry;
    void prepareCarry(int sources);
    // Whether it holds a block of `count` sources on a grid of `groups` groups.
    bool carries(int count, std::size_t groups) const {
        return count <= kCarriedSources &&
               8 * groups * static_cast<std::size_t>(count) <= carry.size();
    }
    std::vector<double> px, py;
    Sources sources;
    // Where a block runner writes the next block's intensities while the block's are still read.
    std::vector<float> spare;
    OrderedChunks chunks;
    ChunkResults results;
    WhiteLightStats stats;
};

struct WorkSpace {
    FieldWork field;
    WhiteLightWork white;
};

}  // namespace diffraction::field
