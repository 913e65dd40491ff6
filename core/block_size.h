// How many white-light steps the next block computes ahead, from the times the run measured: a
// plain function of those times, so that the policy is tested without a clock.
#pragma once

namespace diffraction::field {

// What a run measured since its last single step.
struct BlockTimes {
    double singleSeconds = 0;  // the last single step
    // The last block, and the last one of another size before it (0 steps: none).
    int steps = 0, otherSteps = 0;
    double seconds = 0, otherSeconds = 0;

    // A single step that took `seconds`: the blocks before it tell nothing about the next ones.
    void single(double seconds);
    // A block of `steps` that took `seconds`.
    void block(int steps, double seconds);
};

// The steps of the next block, 1 to kMaxBlockSteps (1: the next step is a single step): as many
// as keep the window from its events no longer than the larger of shortestGap and twice the
// single step, and at most twice the last block, so that no run computes far more than it uses.
// 2 when no block was measured since the single step.
int nextBlockSteps(const BlockTimes& times, double shortestGap);

}  // namespace diffraction::field
