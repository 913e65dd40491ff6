// White-light runs from steps computed ahead: the same bits as the plain loops at every event
// point, under events that change what the steps read, with the rotation's kernel and guard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/diffraction.h"
#include "core/work_space.h"
#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "kernels/white_light_blocks.h"
#include "support/kernel_scene.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// One program on the setup's grid with the spectral table and white light ticked. 30 sources
// are the setup's; other counts replace them with sources at fixed points.
struct Program : SceneFixture {
    Program(int sources, const std::string& path, int step, int height) {
        d->shortestGap = 1e9;  // blocks of 2, 4, 8, 16 and 28 steps, however long they take
        d->SETUP_SCENE();
        usePath(path);
        controls.slider1 = step;
        controls.sliderL = height;
        controls.check1 = 1;
        loadTable();
        if (sources == 30) return;
        clearSources();
        for (int n = 0; n < sources; ++n)  // spread over 20..180, repeating after 81 x 81
            addSource(static_cast<float>(20 + 2 * (n * 37 % 81)),
                      static_cast<float>(20 + 2 * (n * 11 % 81)));
    }
};

// What a handler does at an event point of the run (`depth` 0 for the outermost run).
using Handler = std::function<void(Program&, int depth)>;

// The error a run raised, or nothing.
std::string raisedBy(Diffraction& d) {
    try {
        d.START_RUN();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// The implementations of the kernels this processor runs.
std::vector<std::string> kernelsHere() {
    std::vector<std::string> here;
    for (const std::string& name : kernelNames())
        if (pathHere(name)) here.push_back(name);
    return here;
}

// The fast runs' white-light counts added up, and what the runs raised ("" for nothing).
struct Runs {
    field::WhiteLightStats stats;
    std::string error;
};

// Runs the reference with the handler and records the record at every event point, then runs
// each fast path with the same handler and compares at every event point and at the end,
// pictures included, and the error if the run raised one.
Runs expectSameRuns(int sources, int step, int height, const Handler& handler,
                    std::vector<std::string> paths = kernelsHere()) {
    field::WhiteLightStats all;
    std::vector<State> seen;
    Program reference(sources, kReference, step, height);
    int depth = 0;
    reference.controls.onDoEvents = [&] {
        seen.push_back(reference.S);
        if (handler) {
            ++depth;
            handler(reference, depth - 1);
            --depth;
        }
    };
    const std::string error = raisedBy(*reference.d);

    for (const std::string& name : paths) {
        Program fast(sources, name, step, height);
        std::size_t at = 0;
        fast.controls.onDoEvents = [&] {
            const std::string where = name + ", event point " + std::to_string(at);
            if (at < seen.size()) expectSameState(seen[at], fast.S, where);
            ++at;
            if (handler) {
                ++depth;
                handler(fast, depth - 1);
                --depth;
            }
        };
        EXPECT_EQ(raisedBy(*fast.d), error) << name;
        EXPECT_EQ(at, seen.size()) << name;
        EXPECT_EQ(fast.controls.doEventsCalls, reference.controls.doEventsCalls) << name;
        expectSameProgram(*reference.d, *fast.d, name + ", at the end");
        EXPECT_EQ(reference.controls.text1, fast.controls.text1) << name;
        EXPECT_EQ(reference.controls.progressValue, fast.controls.progressValue) << name;
        const field::WhiteLightStats& stats = fast.d->whiteLightStats();
        if (stats.blocks > 0) {
            EXPECT_EQ(std::string(stats.kernels), name);
        }
        all.blocks += stats.blocks;
        all.resumedBlocks += stats.resumedBlocks;
        all.stepsAhead += stats.stepsAhead;
        all.stepsSingle += stats.stepsSingle;
        all.recomputed += stats.recomputed;
    }
    return {all, error};
}

// Whole undisturbed runs, step by step.
using Scene = std::tuple<int, int, int>;  // sources, step, height
struct WholeRun : ::testing::TestWithParam<Scene> {};

TEST_P(WholeRun, EveryEventPointAsThePlainLoops) {
    const auto& [sources, step, height] = GetParam();
    const std::vector<std::string> paths = kernelsHere();
    const std::int64_t runs = static_cast<std::int64_t>(paths.size());
    const field::WhiteLightStats stats =
        expectSameRuns(sources, step, height, nullptr, paths).stats;
    // Every fast run took every step but the first from blocks, unless there was nothing to
    // rotate.
    if (sources == 0) {
        EXPECT_EQ(stats.stepsAhead, 0);
    } else {
        EXPECT_EQ(stats.stepsSingle, runs * 1);
        EXPECT_EQ(stats.stepsAhead, runs * 58);
        EXPECT_EQ(stats.blocks, runs * 5);  // 2, 4, 8, 16 and 28 steps
        // One accurate start a run where the rotation is kept (up to 60 sources).
        EXPECT_EQ(stats.resumedBlocks, sources <= field::kCarriedSources ? runs * 4 : 0);
    }
}

// A clock on which each piece of work that the run times (a single step or a block) takes what
// `cost` makes of the counts before and after it: block sizes with no machine's times in them.
using WorkCost = std::function<double(const field::WhiteLightStats& before,
                                      const field::WhiteLightStats& after)>;
void useWorkClock(Program& p, WorkCost cost) {
    struct Clock {
        double t = 0;
        bool started = false;  // the next call ends a piece of work
        field::WhiteLightStats before;
    };
    auto clock = std::make_shared<Clock>();
    const field::WhiteLightStats& stats = p.d->whiteLightStats();
    p.d->clock = [clock, &stats, cost = std::move(cost)] {
        if (clock->started) clock->t += cost(clock->before, stats);
        clock->started = !clock->started;
        clock->before = stats;
        return clock->t;
    };
}

// On a core another program shares, a block of two steps from an accurate start can take longer
// than the gap allows while the next block would cost only its rotation. A clock on which a
// block that starts accurately takes 3 units, one that goes on from the block before 1, and a
// single step 1: the run still takes every step after its first from blocks, with
// one accurate start, and ends with the plain loops' bits.
TEST(SlowStart, BlocksGoOnFromTheRotationInsteadOfSingleSteps) {
    Program reference(30, kReference, 5, 50);
    reference.d->START_RUN();
    for (const std::string& path : kernelsHere()) {
        SCOPED_TRACE(path);
        Program fast(30, path, 5, 50);
        fast.d->shortestGap = 0;
        const field::WhiteLightStats& stats = fast.d->whiteLightStats();
        useWorkClock(
            fast, [](const field::WhiteLightStats& before, const field::WhiteLightStats& after) {
                const bool accurateStart =
                    after.blocks > before.blocks && after.resumedBlocks == before.resumedBlocks;
                return accurateStart ? 3.0 : 1.0;
            });
        fast.d->START_RUN();
        expectSameProgram(*reference.d, *fast.d, "a slow accurate start");
        EXPECT_EQ(stats.stepsSingle, 1);
        EXPECT_EQ(stats.blocks - stats.resumedBlocks, 1);
    }
}

// The blocks keep the window from its events no longer than twice a single step, on a clock on
// which a single step takes 1 unit and a block 1 unit a step (its evaluations over a step's).
TEST(BlockSizes, KeepTheGapOfTwiceASingleStep) {
    Program fast(30, field::defaultKernels().name, 5, 50);
    fast.d->shortestGap = 0;
    const field::WhiteLightStats& stats = fast.d->whiteLightStats();
    const double perStep = 30.0 * 41 * 41;
    useWorkClock(
        fast, [perStep](const field::WhiteLightStats& before, const field::WhiteLightStats& after) {
            return after.blocks > before.blocks ? (after.evaluations - before.evaluations) / perStep
                                                : 1.0;
        });
    fast.d->START_RUN();
    EXPECT_EQ(stats.stepsSingle, 1);
    EXPECT_GT(stats.blocks, 5) << "blocks smaller than when they only double";
    EXPECT_LE(stats.longestBlockSeconds, 2.0 * 1.05)
        << "within the gap, but for the grid's padding";
}

std::string sceneName(const ::testing::TestParamInfo<Scene>& info) {
    const auto& [sources, step, height] = info.param;
    return std::to_string(sources) + "Sources_Step" + std::to_string(step) + "_Height" +
           std::to_string(height);
}

const Scene kScenes[] = {{0, 7, 50},  {1, 1, 50},  {2, 2, 200},  {2, 10, 0},
                         {30, 1, 50}, {30, 2, 0},  {30, 3, 200}, {30, 7, 50},
                         {30, 10, 0}, {60, 5, 50}, {61, 10, 50}, {300, 10, 200}};

INSTANTIATE_TEST_SUITE_P(Scenes, WholeRun, ::testing::ValuesIn(kScenes), sceneName);

// Events at the event points that change what later steps read, or start other runs. Step
// index 0 is a single step, 1-2 | 3-6 | 7-14 | 15-30 | 31-58 make the blocks;
// F = 450 + 5 · index.
struct Event {
    const char* name;
    Handler handler;
    const char* raises = "";  // what the run raises
};

constexpr const char* kColourOverflow = "переполнение суммы цвета";
constexpr const char* kPhaseInvalid = "фаза волны: недопустимый результат";
constexpr const char* kPhaseOverflow = "фаза волны: переполнение";

const Event kEvents[] = {
    {"HeightChangedWithinABlock",
     [](Program& p, int) {
         if (p.S.F == 500) p.controls.sliderL = 120;
     }},
    {"StepChanged",
     [](Program& p, int) {
         if (p.S.F == 600) p.controls.slider1 = 4;
     }},
    {"StepChangedWithinABlock",
     [](Program& p, int) {
         if (p.S.F == 590) p.controls.slider1 = 3;
     }},
    {"TextChanged",
     [](Program& p, int) {
         if (p.S.F == 480) p.controls.text1 = "200";
     }},
    {"StopPressed",
     [](Program& p, int) {
         if (p.S.F == 530 || p.S.F == 740) p.S.STP = 1;
     }},
    {"NestedWhiteLightRun",
     [](Program& p, int depth) {
         if (p.S.F == 560 && depth == 0) p.d->START_RUN();
     }},
    {"NestedRunsAtEveryFirstEventPoint",
     [](Program& p, int depth) {
         if (depth < 6) p.d->START_RUN();
     }},
    {"NestedMonochromeRunAtANewStep",
     [](Program& p, int) {
         if (p.S.F != 475) return;
         p.controls.check1 = 0;
         p.controls.slider1 = 7;
         p.d->START_RUN();
         p.controls.check1 = 1;
     }},
    {"BrightnessRepaint",
     [](Program& p, int) {
         if (p.S.F != 520) return;
         p.controls.sliderY = 80;
         p.d->PAINT_COLMURV();
     }},
    {"SourceMoved",
     [](Program& p, int) {
         if (p.S.F == 540) p.S.IST(3, 1) += 2;
     }},
    {"SourceMovedInY",
     [](Program& p, int) {
         if (p.S.F == 545) p.S.IST(7, 2) -= 2;
     }},
    {"SourceAdded",
     [](Program& p, int) {
         if (p.S.F == 455) p.addSource(60, 60);
     }},
    {"ScreenCoordinateChanged",
     [](Program& p, int) {
         if (p.S.F == 610) p.S.SCR(5, 10, 3) = 11;
     }},
    {"ScreenXCoordinateChanged",
     [](Program& p, int) {
         if (p.S.F == 620) p.S.SCR(10, 5, 1) = 11;
     }},
    // The field shows a text other than the one the run wrote: the wave number of the next step
    // is not the one its block assumed.
    {"TextShownDiffersFromTheRunsText",
     [](Program& p, int) {
         if (p.S.F == 500) p.controls.textShown = [](const std::string& t) { return t + "5"; };
         if (p.S.F == 520) p.controls.textShown = nullptr;
     }},
    {"FrequencySkipped",
     [](Program& p, int) {
         if (p.S.F == 465) p.S.F = 600;
     }},
    // Errors in steps that a block holds: they raise in the step where the plain loops raise,
    // which writes SCR plane 2 before the colour sums raise. The frequency goes below RAD's
    // rows while the field shows the text the block assumed.
    {"RowOutsideTheTable",
     [](Program& p, int) {
         if (p.S.F != 500) return;
         p.S.F = 400;
         p.controls.textShown = [](const std::string&) { return std::string("101"); };
     },
     "индекс -98 вне 0..700 в массиве RAD"},
    {"ColourSumsOverflow",
     [](Program& p, int) {
         if (p.S.F == 500) p.S.Y_RAD = 1e38f;
     },
     kColourOverflow},
    {"ColourSumMadeInfinite",
     [](Program& p, int) {
         if (p.S.F == 500) p.S.COL(0, 0, 2) = std::numeric_limits<float>::infinity();
     },
     kColourOverflow},
    // Sums at the edge of the float range and a weight that takes them past it four steps
    // later (at F = 520), with no event point processing events after this one.
    {"ColourSumsOverflowStepsLater",
     [](Program& p, int) {
         if (p.S.F != 500) return;
         p.S.Y_RAD = 3e29f;
         for (int c = 1; c <= 3; ++c) p.S.COL(0, 0, c) = 3.4025e38f;
         p.controls.eventsWaiting = [] { return false; };
     },
     kColourOverflow},
    // A source made not finite within a block and between two blocks, first, in the middle and
    // last in the list: the next step raises at its first point, as the plain loops do.
    {"NaNSourceFirst",
     [](Program& p, int) {
         if (p.S.F == 540) p.S.IST(1, 1) = std::numeric_limits<float>::quiet_NaN();
     },
     kPhaseInvalid},
    {"NaNSourceInTheMiddle",
     [](Program& p, int) {
         if (p.S.F == 480) p.S.IST(15, 2) = std::numeric_limits<float>::quiet_NaN();
     },
     kPhaseInvalid},
    {"NaNSourceLast",
     [](Program& p, int) {
         if (p.S.F == 600) p.S.IST(p.S.KIST, 1) = std::numeric_limits<float>::quiet_NaN();
     },
     kPhaseInvalid},
    {"InfiniteSourceFirst",
     [](Program& p, int) {
         if (p.S.F == 480) p.S.IST(1, 2) = std::numeric_limits<float>::infinity();
     },
     kPhaseOverflow},
    {"InfiniteSourceInTheMiddle",
     [](Program& p, int) {
         if (p.S.F == 540) p.S.IST(15, 1) = -std::numeric_limits<float>::infinity();
     },
     kPhaseOverflow},
    {"InfiniteSourceLast",
     [](Program& p, int) {
         if (p.S.F == 520) p.S.IST(p.S.KIST, 2) = std::numeric_limits<float>::infinity();
     },
     kPhaseOverflow},
    // Between two blocks, where the next one would go on from the rotation the one before left.
    {"HeightChangedBetweenBlocks",
     [](Program& p, int) {
         if (p.S.F == 520) p.controls.sliderL = 120;
     }},
    {"SourceMovedBetweenBlocks",
     [](Program& p, int) {
         if (p.S.F == 480) p.S.IST(3, 1) += 2;
     }},
    {"ScreenCoordinateChangedBetweenBlocks",
     [](Program& p, int) {
         if (p.S.F == 600) p.S.SCR(5, 10, 3) = 11;
     }},
    {"FrequencySkippedBetweenBlocks",
     [](Program& p, int) {
         if (p.S.F == 520) p.S.F = 540;
     }},
    {"NestedMonochromeRunBetweenBlocks",
     [](Program& p, int) {
         if (p.S.F != 480) return;
         p.controls.check1 = 0;
         p.d->START_RUN();
         p.controls.check1 = 1;
     }},
};

void PrintTo(const Event& event, std::ostream* os) { *os << event.name; }

struct Events : ::testing::TestWithParam<Event> {};

TEST_P(Events, EveryEventPointAsThePlainLoops) {
    const Runs runs = expectSameRuns(30, 5, 50, GetParam().handler);
    EXPECT_GT(runs.stats.stepsAhead, 0);
    EXPECT_EQ(runs.error, GetParam().raises);
}

INSTANTIATE_TEST_SUITE_P(Handlers, Events, ::testing::ValuesIn(kEvents),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WhiteLightBlocks, ChangedInputsAreComputedAsToday) {
    const Handler heightChanged = [](Program& p, int) {
        if (p.S.F == 500) p.controls.sliderL = 120;
    };
    const field::WhiteLightStats stats =
        expectSameRuns(30, 5, 50, heightChanged, {field::defaultKernels().name}).stats;
    // The first step, and the changed one within the block of steps 7 to 14; then blocks of 2,
    // 4, 8, 16 and 28 again.
    EXPECT_EQ(stats.stepsSingle, 2);
    EXPECT_EQ(stats.stepsAhead, 57);
}

// The first event point comes after one single step, and no event point has more
// steps computed ahead of it than were used before it: blocks grow 1, 2, 4, ...
TEST(WhiteLightBlocks, ComputedAheadNoMoreThanUsed) {
    Program p(30, field::defaultKernels().name, 10, 50);
    const std::int64_t perStep = 21 * 21 * 30;
    std::vector<std::int64_t> computed;
    p.controls.onDoEvents = [&] {
        computed.push_back(p.d->whiteLightStats().evaluations / perStep);
    };
    p.d->START_RUN();
    ASSERT_EQ(computed.size(), 59u);
    EXPECT_EQ(computed[0], 0);
    for (std::size_t i = 0; i < computed.size(); ++i)
        EXPECT_LE(computed[i], static_cast<std::int64_t>(2 * i + 1)) << i;
    EXPECT_EQ(computed.back(), 58);
}

// The guard's margin: a disturbance of 2^-48 (below every step's margin) in every rotated sine
// and cosine changes no bit. The rotation itself lies far closer to the library than its bound,
// so without the guard it takes a larger disturbance to change intensities (2^-42: about 17
// times the guard's width at a block's first step, 4 times at its 28th), and that one does.
struct Guard : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
};

TEST_P(Guard, DisturbanceWithinTheMarginChangesNoBit) {
    for (double delta : {0x1p-48, -0x1p-48}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, true};
        Program reference(30, kReference, 3, 50);
        Program fast(30, GetParam(), 3, 50);
        fast.d->seam = &seam;
        reference.d->START_RUN();
        fast.d->START_RUN();
        expectSameState(reference.S, fast.S, "at the end");
        EXPECT_EQ(fast.d->whiteLightStats().stepsAhead, 58);
        EXPECT_GT(fast.d->whiteLightStats().recomputed, 0);
    }
}

TEST_P(Guard, WithoutItBitsDiffer) {
    // Intensities of every step, which the colour sums would mostly hide.
    auto intensities = [](Program& p) {
        std::vector<float> all;
        p.controls.onDoEvents = [&] {
            for (int y = 0; y <= 200; y += 3)
                for (int x = 0; x <= 200; x += 3) all.push_back(p.S.SCR(x, y, 2));
        };
        p.d->START_RUN();
        return all;
    };
    Program reference(30, kReference, 3, 50);
    const std::vector<float> expected = intensities(reference);
    const field::KernelSeam seam{0x1p-42, false};
    Program fast(30, GetParam(), 3, 50);
    fast.d->seam = &seam;
    const std::vector<float> found = intensities(fast);
    ASSERT_EQ(found.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < found.size(); ++i) differing += !sameBits(found[i], expected[i]);
    EXPECT_GT(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Guard, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
