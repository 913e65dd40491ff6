// The white-light blocks' sizes from measured times, without a clock. The shortest gap is 25 ms
// unless a row says otherwise, so blocks aim at 22.5 ms.
#include "core/block_size.h"

#include <gtest/gtest.h>

#include <limits>

#include "kernels/white_light_blocks.h"

namespace diffraction::field {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(NextBlockSteps, FromTheMeasuredTimes) {
    const struct {
        const char* name;
        BlockTimes times;
        double shortestGap;
        int steps;
    } cases[] = {
        {"after a single step, two", {.singleSeconds = 0.004}, 0.025, 2},
        {"a cheap block doubles, no more",
         {.singleSeconds = 0.001, .steps = 4, .seconds = 0.002},
         0.025,
         8},
        {"never more than a block holds", {.steps = 28, .seconds = 0.001}, 0.025, kMaxBlockSteps},
        // 8 steps in 21.5 ms: in proportion 8 fit the aim; 9 at that cost per step stay within
        // the limit.
        {"one size: a step more when even the whole cost fits",
         {.singleSeconds = 0.001, .steps = 8, .seconds = 0.0215},
         0.025,
         9},
        {"one size: no step more past the limit",
         {.singleSeconds = 0.001, .steps = 8, .seconds = 0.023},
         0.025,
         7},
        {"a block past the limit shrinks",
         {.singleSeconds = 0.001, .steps = 16, .seconds = 0.05},
         0.025,
         7},
        {"the limit is twice a long single step",
         {.singleSeconds = 0.03, .steps = 8, .seconds = 0.04},
         0.025,
         10},
        // 8 steps in 16 ms, 16 in 19.6 ms: a start of 12.4 ms and 0.45 ms a step; in proportion
        // only 18 would fit.
        {"two sizes tell the start from the cost per step",
         {.steps = 16, .otherSteps = 8, .seconds = 0.0196, .otherSeconds = 0.016},
         0.025,
         22},
        {"two sizes whose cost falls with the steps: in proportion",
         {.steps = 16, .otherSteps = 8, .seconds = 0.019, .otherSeconds = 0.02},
         0.025,
         18},
        {"a block too quick for the clock doubles", {.steps = 4, .seconds = 0}, 0.025, 8},
        {"a block that took for ever: one step", {.steps = 4, .seconds = kInfinity}, 0.025, 1},
        {"a time that is not a number: one step", {.steps = 4, .seconds = kNaN}, 0.025, 1},
        {"another size's time that is not a number: in proportion",
         {.steps = 16, .otherSteps = 8, .seconds = 0.019, .otherSeconds = kNaN},
         0.025,
         18},
        {"no gap allowed: one step", {.steps = 2, .seconds = 0.001}, 0, 1},
        {"a gap that is not a number: one step", {.steps = 2, .seconds = 0.001}, kNaN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextBlockSteps(c.times, c.shortestGap), c.steps);
    }
}

// What a run keeps: the last block, the last one of another size, and nothing from before the
// last single step.
TEST(BlockTimes, KeepTheLastSizeAndTheOneBefore) {
    BlockTimes times;
    times.single(0.003);
    times.block(2, 0.004);
    times.block(4, 0.006);
    times.block(4, 0.0065);  // the same size again: the other size stays
    EXPECT_EQ(times.singleSeconds, 0.003);
    EXPECT_EQ(times.steps, 4);
    EXPECT_EQ(times.seconds, 0.0065);
    EXPECT_EQ(times.otherSteps, 2);
    EXPECT_EQ(times.otherSeconds, 0.004);
    times.single(0.002);
    EXPECT_EQ(times.steps, 0);
    EXPECT_EQ(times.otherSteps, 0);
    EXPECT_EQ(nextBlockSteps(times, 0.025), 2);
}

}  // namespace
}  // namespace diffraction::field
