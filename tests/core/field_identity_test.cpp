#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "parallel/parallel.h"
#include "support/kernel_scene.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

enum class Sources { None, One, Two, Thirty };

// One program on the setup's grid; Thirty keeps the setup's 30 sources, the others replace
// them with sources at fixed points.
struct Program : SceneFixture {
    Program(Sources sources, const std::string& path, int step, int height,
            const std::string& text) {
        d->SETUP_SCENE();
        usePath(path);
        controls.slider1 = step;
        controls.sliderL = height;
        controls.text1 = text;
        if (sources == Sources::Thirty) return;
        clearSources();
        const int count = sources == Sources::One ? 1 : sources == Sources::Two ? 2 : 0;
        const float at[][2] = {{100, 60}, {40, 180}};
        for (int n = 0; n < count; ++n) addSource(at[n][0], at[n][1]);
    }
    // Older values in plane 2, all different, which the points left out must keep.
    void markIntensities() {
        float* plane2 = &S.SCR(0, 0, 2);
        for (int i = 0; i < 201 * 201; ++i) plane2[i] = -1.0f - static_cast<float>(i);
    }
};

// The fast computation ran since the counts were last cleared, with the kernels its path names.
void expectPathRan(const Diffraction& d, const std::string& path) {
    const field::FieldStats& stats = d.fieldStats();
    EXPECT_GT(stats.threads, 0) << "the fast computation did not run";
    EXPECT_EQ(std::string(stats.kernels ? stats.kernels : "none"), path);
}

const char* sourcesName(Sources s) {
    switch (s) {
        case Sources::None:
            return "NoSource";
        case Sources::One:
            return "OneSource";
        case Sources::Two:
            return "TwoSources";
        default:
            return "ThirtySources";
    }
}

// The fast paths against the plain loops over the table of scenes.
using Scene = std::tuple<Sources, int, int, std::string, std::string>;

struct MonochromeIdentity : ::testing::TestWithParam<Scene> {};

TEST_P(MonochromeIdentity, SameBitsAsThePlainLoops) {
    const auto& [sources, step, height, text, path] = GetParam();
    SKIP_UNLESS_HERE(path);
    Program reference(sources, kReference, step, height, text);
    Program fast(sources, path, step, height, text);
    reference.markIntensities();
    fast.markIntensities();
    reference.d->CALC_FIELD();
    fast.d->fieldStats() = {};
    fast.d->CALC_FIELD();
    expectSameState(reference.S, fast.S);
    expectPathRan(*fast.d, path);
    EXPECT_FALSE(fast.d->fieldStats().replayed);
}

std::string monochromeName(const ::testing::TestParamInfo<Scene>& info) {
    const auto& [sources, step, height, text, path] = info.param;
    const std::string shown = text[0] == '-' ? "Minus" + text.substr(1) : text;
    return std::string(sourcesName(sources)) + "_Step" + std::to_string(step) + "_Height" +
           std::to_string(height) + "_Text" + shown + "_" + path;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MonochromeIdentity,
    ::testing::Combine(
        ::testing::Values(Sources::None, Sources::One, Sources::Two, Sources::Thirty),
        ::testing::Values(1, 2, 3, 7, 10), ::testing::Values(0, 50, 200),
        // "-148": negative phases; "1e6": phases beyond the kernel's range at most points.
        ::testing::Values("90", "148", "100", "1e6", "abc", "-148"),
        ::testing::ValuesIn(kernelNames())),
    monochromeName);

// Whole white-light runs: 59 computations in a row, the colour sums and the picture.
using WhiteScene = std::tuple<Sources, int, int>;

struct WhiteLightIdentity : ::testing::TestWithParam<std::tuple<WhiteScene, std::string>> {};

TEST_P(WhiteLightIdentity, SameColourSumsAndPicture) {
    const auto& [scene, path] = GetParam();
    const auto& [sources, step, height] = scene;
    SKIP_UNLESS_HERE(path);
    Program reference(sources, kReference, step, height, "100");
    Program fast(sources, path, step, height, "100");
    for (Program* p : {&reference, &fast}) {
        p->loadTable();
        p->controls.check1 = 1;
        p->d->fieldStats() = {};
        p->d->START_RUN();
    }
    expectSameState(reference.S, fast.S);
    expectPathRan(*fast.d, path);
    EXPECT_TRUE(reference.d->Pic2.pixels() == fast.d->Pic2.pixels());
}

std::string whiteLightName(
    const ::testing::TestParamInfo<std::tuple<WhiteScene, std::string>>& info) {
    const auto& [scene, path] = info.param;
    const auto& [sources, step, height] = scene;
    return std::string(sourcesName(sources)) + "_Step" + std::to_string(step) + "_Height" +
           std::to_string(height) + "_" + path;
}

INSTANTIATE_TEST_SUITE_P(Scenes, WhiteLightIdentity,
                         ::testing::Combine(::testing::Values(WhiteScene{Sources::Thirty, 3, 50},
                                                              WhiteScene{Sources::Thirty, 10, 0},
                                                              WhiteScene{Sources::Two, 2, 200},
                                                              WhiteScene{Sources::One, 1, 50},
                                                              WhiteScene{Sources::None, 7, 50}),
                                            ::testing::ValuesIn(kernelNames())),
                         whiteLightName);

// Failures: the fast path raises what the plain loops raise, and leaves the record as they do.
struct Failure {
    const char* name;
    void (*prepare)(Program&);
};

const Failure kFailures[] = {
    {"PhaseOverflowAtTheFirstPoint", [](Program& p) { p.controls.text1 = "1e308"; }},
    {"NumberBeyondTheDoubleRange", [](Program& p) { p.controls.text1 = "1e400"; }},
    // One source at the corner, L = 100: phases overflow once R2 > 119.8, first at X 1, Y 67
    // (column 0 holds the coordinates 0 from setup).
    {"PhaseOverflowPartWayDownAColumn",
     [](Program& p) {
         p.clearSources();
         p.addSource(0, 0);
         p.controls.sliderL = 200;
         p.controls.text1 = "1.5e308";
     }},
    {"InvalidPhaseFromANaNCoordinate",
     [](Program& p) { p.S.SCR(5, 7, 1) = std::numeric_limits<float>::quiet_NaN(); }},
    // A source that is not finite, first, in the middle and last in the list: the plain loops
    // raise at the first point, where its phase is met.
    {"NaNSourceFirst", [](Program& p) { p.S.IST(1, 1) = std::numeric_limits<float>::quiet_NaN(); }},
    {"NaNSourceInTheMiddle",
     [](Program& p) { p.S.IST(15, 2) = std::numeric_limits<float>::quiet_NaN(); }},
    {"NaNSourceLast",
     [](Program& p) { p.S.IST(p.S.KIST, 1) = std::numeric_limits<float>::quiet_NaN(); }},
    {"InfiniteSourceFirst",
     [](Program& p) { p.S.IST(1, 2) = std::numeric_limits<float>::infinity(); }},
    {"InfiniteSourceInTheMiddle",
     [](Program& p) { p.S.IST(15, 1) = -std::numeric_limits<float>::infinity(); }},
    {"InfiniteSourceLast",
     [](Program& p) { p.S.IST(p.S.KIST, 2) = std::numeric_limits<float>::infinity(); }},
    {"StepSquaredOverflowsAfterTheLoops", [](Program& p) { p.controls.slider1 = 190; }},
    {"MoreSourcesThanTheListHolds", [](Program& p) { p.S.KIST = 1001; }},
    {"StepZero", [](Program& p) { p.controls.slider1 = 0; }},
};

void PrintTo(const Failure& failure, std::ostream* os) { *os << failure.name; }

struct FailureIdentity : ::testing::TestWithParam<std::tuple<Failure, std::string>> {};

TEST_P(FailureIdentity, SameErrorAndSameRecord) {
    const auto& [failure, path] = GetParam();
    SKIP_UNLESS_HERE(path);
    Program reference(Sources::Thirty, kReference, 1, 50, "100");
    Program fast(Sources::Thirty, path, 1, 50, "100");
    std::string messages[2];
    int i = 0;
    for (Program* p : {&reference, &fast}) {
        p->markIntensities();
        failure.prepare(*p);
        try {
            p->d->CALC_FIELD();
            ADD_FAILURE() << "no error from path " << i;
        } catch (const Error& e) {
            messages[i] = e.what();
        }
        ++i;
    }
    EXPECT_EQ(messages[0], messages[1]);
    expectSameState(reference.S, fast.S);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureIdentity,
                         ::testing::Combine(::testing::ValuesIn(kFailures),
                                            ::testing::ValuesIn(kernelNames())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param);
                         });

// The same bits whatever the number of threads. The team is cut to the number of chunks, which
// at 16 threads is over a hundred at step 1, 14 at step 7, 7 at step 10 and 1 at step 50: fewer
// chunks than threads, and chunks that do not share out evenly, are both met.
struct ThreadScene {
    const char* name;
    Sources sources;
    int step;
    const char* text;
    bool fewerChunksThanSixteen;
    void (*prepare)(Program&);
};

const ThreadScene kThreadScenes[] = {
    {"ThirtySources_Step1", Sources::Thirty, 1, "148", false, nullptr},
    {"ThirtySources_Step7", Sources::Thirty, 7, "100", true, nullptr},
    {"ThirtySources_Step10", Sources::Thirty, 10, "90", true, nullptr},
    {"TwoSources_Step50", Sources::Two, 50, "148", true, nullptr},
    // Phases overflow part way through (see the failures above): some chunks fail, the plain
    // loops are replayed.
    {"PhaseOverflowPartWay", Sources::One, 1, "1.5e308", false,
     [](Program& p) {
         p.clearSources();
         p.addSource(0, 0);
         p.controls.sliderL = 200;
     }},
};

void PrintTo(const ThreadScene& scene, std::ostream* os) { *os << scene.name; }

struct ThreadIdentity : ::testing::TestWithParam<std::tuple<ThreadScene, int, std::string>> {};

TEST_P(ThreadIdentity, SameBitsAtEveryThreadCount) {
    const auto& [scene, threads, path] = GetParam();
    SKIP_UNLESS_HERE(path);
    Program reference(scene.sources, kReference, scene.step, 50, scene.text);
    Program fast(scene.sources, path, scene.step, 50, scene.text);
    std::string messages[2];
    int i = 0;
    for (Program* p : {&reference, &fast}) {
        p->markIntensities();
        if (scene.prepare) scene.prepare(*p);
        p->d->fieldStats() = {};
        const parallel::ThreadLimit count(threads);
        try {
            p->d->CALC_FIELD();
        } catch (const Error& e) {
            messages[i] = e.what();
        }
        ++i;
    }
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(messages[1].empty(), scene.prepare == nullptr) << messages[1];
    expectSameState(reference.S, fast.S);
    expectPathRan(*fast.d, path);
    const int team = fast.d->fieldStats().threads;
    EXPECT_LE(team, threads);
    if (threads == 16 && scene.fewerChunksThanSixteen) {
        EXPECT_LT(team, 16) << "the scene was meant to have fewer chunks than threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ThreadIdentity,
                         ::testing::Combine(::testing::ValuesIn(kThreadScenes),
                                            ::testing::Values(1, 2, 3, 7, 16),
                                            ::testing::ValuesIn(kernelNames())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Threads" +
                                    std::to_string(std::get<1>(info.param)) + "_" +
                                    std::get<2>(info.param);
                         });

// The field asked for again after an edit (or none): a computation that finds every input and
// SCR plane 2 as the one before left them only sets the counters again; any edit makes it
// compute. Both leave what the plain loops leave.
struct AskedAgain {
    const char* name;
    void (*edit)(Program&);
};

const AskedAgain kAskedAgain[] = {
    {"Nothing", [](Program&) {}},
    {"Plane2FirstPoint", [](Program& p) { p.S.SCR(0, 0, 2) = 123; }},
    {"Plane2LastPoint", [](Program& p) { p.S.SCR(200, 200, 2) = 123; }},
    {"Plane2NegativeZero", [](Program& p) { p.S.SCR(100, 100, 2) = -0.0f; }},
    {"Plane1MiddlePoint", [](Program& p) { p.S.SCR(100, 37, 1) += 0.5f; }},
    {"Plane3LastPoint", [](Program& p) { p.S.SCR(200, 200, 3) += 0.5f; }},
    {"SourceMoved", [](Program& p) { p.S.IST(p.S.KIST, 2) += 1; }},
    {"SourceAdded", [](Program& p) { p.addSource(7, 9); }},
    {"Height", [](Program& p) { p.controls.sliderL += 1; }},
    {"WaveNumber", [](Program& p) { p.controls.text1 = "101"; }},
    {"Step", [](Program& p) { p.controls.slider1 = 2; }},
};

void PrintTo(const AskedAgain& again, std::ostream* os) { *os << again.name; }

struct FieldAskedAgain : ::testing::TestWithParam<std::tuple<AskedAgain, std::string>> {};

TEST_P(FieldAskedAgain, SameBitsAsThePlainLoops) {
    const auto& [again, path] = GetParam();
    SKIP_UNLESS_HERE(path);
    Program reference(Sources::Thirty, kReference, 1, 50, "100");
    Program fast(Sources::Thirty, path, 1, 50, "100");
    for (Program* p : {&reference, &fast}) {
        p->markIntensities();
        p->d->CALC_FIELD();
        again.edit(*p);
        // Counters that the computation sets, scribbled over.
        p->S.X = p->S.Y = p->S.NIST = 3;
        p->S.totSin = p->S.totCos = p->S.TOTAL_MS = 5;
        p->S.R2 = -1;
        p->S.STP = 1;
        p->d->CALC_FIELD();
    }
    expectSameState(reference.S, fast.S);
    expectPathRan(*fast.d, path);
}

INSTANTIATE_TEST_SUITE_P(Edits, FieldAskedAgain,
                         ::testing::Combine(::testing::ValuesIn(kAskedAgain),
                                            ::testing::ValuesIn(kernelNames())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param);
                         });

// The kernels' recomputation near float midpoints through CALC_FIELD, for every implementation.
struct Kernel : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
};

TEST_P(Kernel, PerturbationWithinTheMarginChangesNoBit) {
    for (double delta : {0x1p-38, -0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, true};
        for (const char* text : {"100", "148"}) {
            Program reference(Sources::Thirty, kReference, 1, 50, text);
            Program fast(Sources::Thirty, GetParam(), 1, 50, text);
            fast.d->seam = &seam;
            reference.d->CALC_FIELD();
            fast.d->fieldStats() = {};
            fast.d->CALC_FIELD();
            expectSameState(reference.S, fast.S);
            expectPathRan(*fast.d, GetParam());
            EXPECT_GT(fast.d->fieldStats().recomputed, 0);
        }
    }
}

TEST_P(Kernel, WithoutTheRecomputationBitsDiffer) {
    // The kernel's own error already moves some sums across a midpoint; a perturbation within
    // the margin moves others.
    for (double delta : {0.0, 0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, false};
        Program reference(Sources::Thirty, kReference, 1, 50, "100");
        Program fast(Sources::Thirty, GetParam(), 1, 50, "100");
        fast.d->seam = &seam;
        reference.d->CALC_FIELD();
        fast.d->CALC_FIELD();
        int differing = 0;
        for (int x = 0; x <= 200; ++x)
            for (int y = 0; y <= 200; ++y)
                differing += !sameBits(reference.S.SCR(x, y, 2), fast.S.SCR(x, y, 2));
        EXPECT_GT(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Kernel, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
