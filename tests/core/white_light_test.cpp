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
#include "kernels/white_light_blocks.h"
#include "support/kernel_scene.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"
#include "vector_path.h"

namespace diffraction {
namespace {

// One program on the setup's grid with the spectral table and white light ticked. 30 sources
// are the setup's; other counts replace them with sources at fixed points.
struct Program : SceneFixture {
    Program(int sources, FieldPath path, int step, int height) {
        d->shortestGap = 1e9;  // blocks of 2, 4, 8, 16 and 28 steps, however long they take
        d->SETUP_SCENE();
        d->fieldPath = path;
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

// The fast runs' white-light counts added up, and what the runs raised ("" for nothing).
struct Runs {
    field::WhiteLightStats stats;
    std::string error;
};

// Runs the reference with the handler and records the record at every event point, then runs
// each fast path with the same handler and compares at every event point and at the end,
// pictures included, and the error if the run raised one.
Runs expectSameRuns(int sources, int step, int height, const Handler& handler,
                    std::vector<FieldPath> paths = {FieldPath::Auto, FieldPath::Portable}) {
    field::WhiteLightStats all;
    std::vector<State> seen;
    Program reference(sources, FieldPath::Reference, step, height);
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

    for (FieldPath path : paths) {
        const std::string name = path == FieldPath::Auto ? "Auto" : "Portable";
        Program fast(sources, path, step, height);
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
        all.blocks += stats.blocks;
        all.avx2Blocks += stats.avx2Blocks;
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
    const field::WhiteLightStats stats = expectSameRuns(sources, step, height, nullptr).stats;
    // Both fast runs took every step but the first from blocks, unless there was nothing to
    // rotate; Auto by the AVX2 kernel wherever the processor lists avx2 and fma.
    if (sources == 0) {
        EXPECT_EQ(stats.stepsAhead, 0);
    } else {
        EXPECT_EQ(stats.stepsSingle, 2 * 1);
        EXPECT_EQ(stats.stepsAhead, 2 * 58);
        EXPECT_EQ(stats.blocks, 2 * 5);  // 2, 4, 8, 16 and 28 steps
        EXPECT_EQ(stats.avx2Blocks, vectorPathExpected() ? 5 : 0);
        // One accurate start a run where the rotation is kept (up to 30 sources).
        EXPECT_EQ(stats.resumedBlocks, sources <= 30 ? 2 * 4 : 0);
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
    Program reference(30, FieldPath::Reference, 5, 50);
    reference.d->START_RUN();
    for (FieldPath path : {FieldPath::Auto, FieldPath::Portable}) {
        SCOPED_TRACE(path == FieldPath::Auto ? "Auto" : "Portable");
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
    Program fast(30, FieldPath::Auto, 5, 50);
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

const Scene kScenes[] = {{0, 7, 50}, {1, 1, 50},   {2, 2, 200}, {2, 10, 0},  {30, 1, 50},
                         {30, 2, 0}, {30, 3, 200}, {30, 7, 50}, {30, 10, 0}, {300, 10, 200}};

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
        expectSameRuns(30, 5, 50, heightChanged, {FieldPath::Auto}).stats;
    // The first step, and the changed one within the block of steps 7 to 14; then blocks of 2,
    // 4, 8, 16 and 28 again.
    EXPECT_EQ(stats.stepsSingle, 2);
    EXPECT_EQ(stats.stepsAhead, 57);
}

// The first event point comes after one single step, and no event point has more
// steps computed ahead of it than were used before it: blocks grow 1, 2, 4, ...
TEST(WhiteLightBlocks, ComputedAheadNoMoreThanUsed) {
    Program p(30, FieldPath::Auto, 10, 50);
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

// A job that goes on from carried values at the wave number T, `rotations` from their start.
void goOn(field::StepsJob& job, double T, int rotations) {
    static double carry[8];
    job.carry = carry;
    job.resume = true;
    job.carriedT = job.carriedTmax = T;
    job.rotations = rotations;
}

// Each precondition of the rotation, broken alone, rejects the block; the wave numbers of a run
// pass.
TEST(PrepareSteps, RejectsEveryBlockTheArgumentDoesNotCover) {
    auto runsSteps = [](field::StepsJob& job) {
        job.count = 30;
        job.steps = 8;
        for (int k = 0; k < job.steps; ++k) job.T[k] = (90 + k) * 0.01;
    };
    const struct {
        const char* name;
        std::function<void(field::StepsJob&)> change;
        bool accepted;
    } cases[] = {
        {"a run's wave numbers", [](field::StepsJob&) {}, true},
        {"one source", [](field::StepsJob& j) { j.count = 1; }, true},
        {"no step", [](field::StepsJob& j) { j.steps = 0; }, false},
        {"more steps than a block holds",
         [](field::StepsJob& j) { j.steps = field::kMaxBlockSteps + 1; }, false},
        {"no source", [](field::StepsJob& j) { j.count = 0; }, false},
        {"more sources than IST holds", [](field::StepsJob& j) { j.count = 1001; }, false},
        {"a wave number below 1/2",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 0.49, j.T[1] = 0.5;
         },
         false},
        {"a wave number beyond the accurate range",
         [](field::StepsJob& j) {
             j.steps = 1;
             j.T[0] = 2 * field::kAccurateRange;
         },
         false},
        {"a wave number that is not a number",
         [](field::StepsJob& j) { j.T[3] = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"the next more than 1.96 times the one before",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 1, j.T[1] = 1.97;
         },
         false},
        {"the next less than 0.51 times the one before",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 1.5, j.T[1] = 0.75;
         },
         false},
        {"uneven steps", [](field::StepsJob& j) { j.T[5] += 0x1p-45; }, false},
        // Going on from the rotation of the block before, whose last wave number was 0.89.
        {"going on to the last rotation the argument bounds",
         [](field::StepsJob& j) { goOn(j, 0.89, field::kMaxRotations - 8); }, true},
        {"going on past it", [](field::StepsJob& j) { goOn(j, 0.89, field::kMaxRotations - 7); },
         false},
        {"going on from a wave number one step too far back",
         [](field::StepsJob& j) { goOn(j, 0.88, 0); }, false},
        {"going on from a wave number below 1/2", [](field::StepsJob& j) { goOn(j, 0.45, 0); },
         false},
        {"going on without the values to go on from",
         [](field::StepsJob& j) {
             goOn(j, 0.89, 0);
             j.carry = nullptr;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field::StepsJob job;
        runsSteps(job);
        c.change(job);
        EXPECT_EQ(field::prepareSteps(job), c.accepted);
    }
}

// The accurate kernel against the long double functions, and the two twins against each other.
TEST(AccurateKernel, WithinItsBoundOfTheTrueValues) {
    std::vector<double> x;
    for (int i = 0; i < 1 << 15; ++i) x.push_back(std::ldexp(0.5 + i * 0x1p-16, i % 12 - 1));
    for (int k = 0; k < 652; ++k)
        for (double off : {0.0, 1e-9, -3e-12, 0.785, -0.785})
            x.push_back(k * 1.5707963267948966 + off);
    for (double v : {0.0, 1e-300, 0x1p10, 0.7853981633974483, 2.356194490192345}) x.push_back(v);
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) x.push_back(-x[i]);
    while (x.size() % 4 != 0) x.push_back(1.0);

    std::vector<double> s(x.size()), c(x.size());
    field::sincosAccuratePortable(x.data(), s.data(), c.data(), x.size());
    // The long double functions add at most a few units of 2^-64.
    const long double bound = field::kAccurateError * 0x1p-53L + 0x1p-60L;
    long double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double es = std::abs(s[i] - std::sin(static_cast<long double>(x[i])));
        const long double ec = std::abs(c[i] - std::cos(static_cast<long double>(x[i])));
        ASSERT_LE(es, bound) << "sin " << x[i];
        ASSERT_LE(ec, bound) << "cos " << x[i];
        worst = std::max({worst, es, ec});
    }
    EXPECT_GT(worst, 0.0L);  // a kernel that calls the library would prove nothing here
    if (!field::avx2Supported()) return;
    std::vector<double> s2(x.size()), c2(x.size());
    field::sincosAccurateAvx2(x.data(), s2.data(), c2.data(), x.size());
    EXPECT_EQ(std::memcmp(s.data(), s2.data(), s.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(c.data(), c2.data(), c.size() * sizeof(double)), 0);
}

// The blocks of both kernels, the AVX2 one wherever the processor has it.
struct StepsKernel {
    const char* name;
    bool (*block)(const field::StepsJob&, std::size_t, std::size_t, field::FieldTally&,
                  const field::KernelSeam*);
};
std::vector<StepsKernel> stepsKernels() {
    std::vector<StepsKernel> kernels = {{"portable", field::stepsBlockPortable}};
    if (field::avx2Supported()) kernels.push_back({"AVX2", field::stepsBlockAvx2});
    return kernels;
}

// 800 points over 0..200 by 0..150, and the steps of wave numbers 1.00, 1.01, ...
struct RotationScene {
    static constexpr std::size_t kPoints = 4 * 200;
    const KernelScene scene{kPoints, [](std::size_t p) {
                                return std::pair<double, double>(static_cast<double>(p % 201),
                                                                 static_cast<double>(p / 201 * 50));
                            }};
    field::StepsJob job(int first, int steps) const {
        field::StepsJob job;
        scene.into(job);
        job.steps = steps;
        for (int k = 0; k < steps; ++k) job.T[k] = (100 + first + k) * 0.01;
        job.stride = kPoints;
        return job;
    }
};

// Both kernels' intensities are the C library's step by step, bit for bit.
TEST(RotationKernels, IntensitiesAreTheLibrarys) {
    const RotationScene rs;
    field::StepsJob job = rs.job(0, field::kMaxBlockSteps);
    ASSERT_TRUE(field::prepareSteps(job));
    std::vector<float> expected(rs.kPoints * job.steps);
    job.intensity = expected.data();
    field::FieldTally tally;
    for (std::size_t p = 0; p < rs.kPoints; p += 4)
        ASSERT_TRUE(field::stepsGroupWithLibrary(job, p, tally));
    for (const StepsKernel& kernel : stepsKernels()) {
        SCOPED_TRACE(kernel.name);
        std::vector<float> found(expected.size());
        job.intensity = found.data();
        field::FieldTally t;
        ASSERT_TRUE(kernel.block(job, 0, rs.kPoints / 4, t, nullptr));
        EXPECT_EQ(found, expected);
    }
}

// The rotated values that a block leaves, and those after another block goes on from them, lie
// within the argument's bound E_j = (3 + 6.5 j) 2^-53 of the true sine and cosine of the last
// phase, j rotations from the accurate start, for both kernels (whose values may differ).
TEST(RotationKernels, CarriedValuesWithinTheArgumentsBound) {
    const RotationScene rs;
    const int count = static_cast<int>(rs.scene.sx.size());
    for (const StepsKernel& kernel : stepsKernels()) {
        SCOPED_TRACE(kernel.name);
        std::vector<double> carry(8 * rs.kPoints / 4 * count,
                                  std::numeric_limits<double>::quiet_NaN());
        std::vector<float> intensity(rs.kPoints * field::kMaxBlockSteps);
        field::StepsJob first = rs.job(0, field::kMaxBlockSteps);
        const int more = field::kMaxRotations + 1 - field::kMaxBlockSteps;
        field::StepsJob next = rs.job(field::kMaxBlockSteps, more);
        next.resume = true;
        next.carriedT = first.T[first.steps - 1];
        next.rotations = first.steps - 1;
        for (field::StepsJob* job : {&first, &next}) {
            job->carry = carry.data();
            job->intensity = intensity.data();
            ASSERT_TRUE(field::prepareSteps(*job));
        }
        next.carriedTmax = field::largestWaveNumber(first);
        for (const field::StepsJob* job : {&first, &next}) {
            field::FieldTally tally;
            ASSERT_TRUE(kernel.block(*job, 0, rs.kPoints / 4, tally, nullptr));
            const int j = job == &first ? first.steps - 1 : field::kMaxRotations;
            const long double bound = (3 + 6.5L * j) * 0x1p-53L + 0x1p-60L;
            const double T = job->T[job->steps - 1];
            long double worst = 0;
            for (std::size_t p = 0; p < rs.kPoints; ++p)
                for (int n = 0; n < count; ++n) {
                    const double dy = rs.scene.sy[n] - rs.scene.py[p];
                    const double dx = rs.scene.sx[n] - rs.scene.px[p];
                    const double R2 = std::sqrt((dx * dx + dy * dy) + job->L2);
                    const long double phase = R2 * T;
                    const double* at = &carry[8 * (p / 4 * count + n) + p % 4];
                    const long double es = std::abs(at[0] - std::sin(phase));
                    const long double ec = std::abs(at[4] - std::cos(phase));
                    ASSERT_LE(es, bound) << "sin, point " << p << ", source " << n << ", j " << j;
                    ASSERT_LE(ec, bound) << "cos, point " << p << ", source " << n << ", j " << j;
                    worst = std::max({worst, es, ec});
                }
            EXPECT_GT(worst, 0.0L);
        }
    }
}

// The guard's margin: a disturbance of 2^-48 (below every step's margin) in every rotated sine
// and cosine changes no bit. The rotation itself lies far closer to the library than its bound,
// so without the guard it takes a larger disturbance to change intensities (2^-42: about 17
// times the guard's width at a block's first step, 4 times at its 28th), and that one does.
struct Guard : ::testing::TestWithParam<FieldPath> {};

TEST_P(Guard, DisturbanceWithinTheMarginChangesNoBit) {
    for (double delta : {0x1p-48, -0x1p-48}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, true};
        Program reference(30, FieldPath::Reference, 3, 50);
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
    Program reference(30, FieldPath::Reference, 3, 50);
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

INSTANTIATE_TEST_SUITE_P(Paths, Guard, ::testing::Values(FieldPath::Auto, FieldPath::Portable),
                         [](const auto& info) {
                             return std::string(info.param == FieldPath::Auto ? "Auto"
                                                                              : "Portable");
                         });

}  // namespace
}  // namespace diffraction
