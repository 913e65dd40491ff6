#include "core/block_size.h"

#include <algorithm>
#include <cmath>

#include "kernels/white_light_blocks.h"

namespace diffraction::field {

void BlockTimes::single(double seconds) { *this = {.singleSeconds = seconds}; }

void BlockTimes::block(int blockSteps, double blockSeconds) {
    if (blockSteps != steps) otherSteps = steps, otherSeconds = seconds;
    steps = blockSteps;
    seconds = blockSeconds;
}

// A block costs its start (the accurate sines and cosines) and then about the same per step: two
// blocks of different sizes give both; one size gives the two together, which overstates what
// more steps cost, so a block one step larger is tried when even that estimate fits. Aimed a
// tenth below the limit: blocks of the same size vary in time.
int nextBlockSteps(const BlockTimes& times, double shortestGap) {
    const int K = times.steps;
    if (K < 1) return std::min(2, kMaxBlockSteps);
    const int most = std::min(2 * K, kMaxBlockSteps);
    const double seconds = times.seconds;
    if (std::isnan(seconds)) return 1;  // nothing known: the shortest gap
    if (!(seconds > 0)) return most;    // below the clock's resolution
    const double limit = std::max(shortestGap, 2 * times.singleSeconds);
    const double aim = 0.9 * limit;
    double fit = std::floor(aim / seconds * K);
    if (times.otherSteps > 0 && times.otherSteps != K) {
        const double perStep = (seconds - times.otherSeconds) / (K - times.otherSteps);
        const double start = std::max(0.0, seconds - perStep * K);
        if (perStep > 0) fit = std::max(fit, std::floor((aim - start) / perStep));
    } else if (fit <= K && seconds * (K + 1) / K <= limit) {
        fit = K + 1;
    }
    if (!(fit >= 1)) return 1;  // NaN too: a limit that is not a number
    return static_cast<int>(std::min(fit, static_cast<double>(most)));
}

}  // namespace diffraction::field
