#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "core/parallel.h"
#include "kernels/field_fast.h"
#include "support/kernel_scene.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"
#include "vector_path.h"

namespace diffraction {
namespace {

enum class Sources { None, One, Two, Thirty };

// One program on the setup's grid; Thirty keeps the setup's 30 sources, the others replace
// them with sources at fixed points.
struct Program : SceneFixture {
    Program(Sources sources, FieldPath path, int step, int height, const std::string& text) {
        d->SETUP_SCENE();
        d->fieldPath = path;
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

const char* pathName(FieldPath path) { return path == FieldPath::Auto ? "Auto" : "Portable"; }

// The fast computation ran since the counts were last cleared, on the blocks its path names:
// Auto takes the vector blocks wherever the processor lists avx2 and fma.
void expectPathRan(const Diffraction& d, FieldPath path) {
    const field::FieldStats& stats = d.fieldStats();
    EXPECT_GT(stats.threads, 0) << "the fast computation did not run";
    EXPECT_EQ(stats.avx2, path == FieldPath::Auto && vectorPathExpected())
        << (stats.avx2 ? "the vector blocks ran" : "the vector blocks did not run");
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
using Scene = std::tuple<Sources, int, int, std::string, FieldPath>;

struct MonochromeIdentity : ::testing::TestWithParam<Scene> {};

TEST_P(MonochromeIdentity, SameBitsAsThePlainLoops) {
    const auto& [sources, step, height, text, path] = GetParam();
    Program reference(sources, FieldPath::Reference, step, height, text);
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
           std::to_string(height) + "_Text" + shown + "_" + pathName(path);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MonochromeIdentity,
    ::testing::Combine(
        ::testing::Values(Sources::None, Sources::One, Sources::Two, Sources::Thirty),
        ::testing::Values(1, 2, 3, 7, 10), ::testing::Values(0, 50, 200),
        // "-148": negative phases; "1e6": phases beyond the kernel's range at most points.
        ::testing::Values("90", "148", "100", "1e6", "abc", "-148"),
        ::testing::Values(FieldPath::Auto, FieldPath::Portable)),
    monochromeName);

// Whole white-light runs: 59 computations in a row, the colour sums and the picture.
using WhiteScene = std::tuple<Sources, int, int>;

struct WhiteLightIdentity : ::testing::TestWithParam<std::tuple<WhiteScene, FieldPath>> {};

TEST_P(WhiteLightIdentity, SameColourSumsAndPicture) {
    const auto& [scene, path] = GetParam();
    const auto& [sources, step, height] = scene;
    Program reference(sources, FieldPath::Reference, step, height, "100");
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
    const ::testing::TestParamInfo<std::tuple<WhiteScene, FieldPath>>& info) {
    const auto& [scene, path] = info.param;
    const auto& [sources, step, height] = scene;
    return std::string(sourcesName(sources)) + "_Step" + std::to_string(step) + "_Height" +
           std::to_string(height) + "_" + pathName(path);
}

INSTANTIATE_TEST_SUITE_P(Scenes, WhiteLightIdentity,
                         ::testing::Combine(::testing::Values(WhiteScene{Sources::Thirty, 3, 50},
                                                              WhiteScene{Sources::Thirty, 10, 0},
                                                              WhiteScene{Sources::Two, 2, 200},
                                                              WhiteScene{Sources::One, 1, 50},
                                                              WhiteScene{Sources::None, 7, 50}),
                                            ::testing::Values(FieldPath::Auto,
                                                              FieldPath::Portable)),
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

struct FailureIdentity : ::testing::TestWithParam<std::tuple<Failure, FieldPath>> {};

TEST_P(FailureIdentity, SameErrorAndSameRecord) {
    const auto& [failure, path] = GetParam();
    Program reference(Sources::Thirty, FieldPath::Reference, 1, 50, "100");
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
                                            ::testing::Values(FieldPath::Auto,
                                                              FieldPath::Portable)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    pathName(std::get<1>(info.param));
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

struct ThreadIdentity : ::testing::TestWithParam<std::tuple<ThreadScene, int, FieldPath>> {};

TEST_P(ThreadIdentity, SameBitsAtEveryThreadCount) {
    const auto& [scene, threads, path] = GetParam();
    Program reference(scene.sources, FieldPath::Reference, scene.step, 50, scene.text);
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

INSTANTIATE_TEST_SUITE_P(
    Counts, ThreadIdentity,
    ::testing::Combine(::testing::ValuesIn(kThreadScenes), ::testing::Values(1, 2, 3, 7, 16),
                       ::testing::Values(FieldPath::Auto, FieldPath::Portable)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_Threads" +
               std::to_string(std::get<1>(info.param)) + "_" + pathName(std::get<2>(info.param));
    });

// The program's processor check says what /proc/cpuinfo says: no vector path lost where the
// processor has it, and no vector instruction where it has not.
TEST(ProcessorCheck, AgreesWithTheProcessorsFlags) {
    EXPECT_EQ(field::avx2Supported(), vectorPathExpected());
}

// The two kernels of the field: the portable one runs everywhere, the AVX2 one wherever
// /proc/cpuinfo lists avx2 and fma.
struct FieldKernel {
    const char* name;
    void (*sincos)(const double* x, double* s, double* c, std::size_t n);
    bool avx2;
};
void PrintTo(const FieldKernel& kernel, std::ostream* os) { *os << kernel.name; }

struct KernelError : ::testing::TestWithParam<FieldKernel> {};

TEST_P(KernelError, StaysWithinItsBound) {
    if (GetParam().avx2 && !vectorPathExpected()) GTEST_SKIP() << "no AVX2 and FMA here";
    // Spread over the range, near multiples of pi/2 (where the reduction cancels most), near 0,
    // and negative.
    std::vector<double> x;
    for (int i = 0; i < 1 << 16; ++i) x.push_back(std::ldexp(0.5 + i * 0x1p-17, i % 21));
    for (int k = 0; k < 660000; k += 997)
        for (double off : {0.0, 1e-9, -3e-12, 0.785}) x.push_back(k * 1.5707963267948966 + off);
    for (double v : {0.0, 1e-300, 0x1p20, 0.7853981633974483, 2.356194490192345}) x.push_back(v);
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) x.push_back(-x[i]);
    while (x.size() % 4 != 0) x.push_back(1.0);

    std::vector<double> s(x.size()), c(x.size());
    GetParam().sincos(x.data(), s.data(), c.data(), x.size());
    const double bound = field::kKernelError + 0x1p-48;
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_LE(std::abs(s[i] - std::sin(x[i])), bound) << "sin " << x[i];
        ASSERT_LE(std::abs(c[i] - std::cos(x[i])), bound) << "cos " << x[i];
        worst = std::max({worst, std::abs(s[i] - std::sin(x[i])), std::abs(c[i] - std::cos(x[i]))});
    }
    EXPECT_GT(worst, 0.0);  // a kernel that calls the library would prove nothing
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelError,
                         ::testing::Values(FieldKernel{"Portable", field::sincosPortable, false},
                                           FieldKernel{"Avx2", field::sincosAvx2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The portable blocks on a job of their own, as CALC_FIELD hands them one: the grid at step 1
// (201 x 201 points, an odd number, padded to whole groups of four with the last point) and 30
// sources spread over 20..180, against the same points with the C library.
struct PortableJob {
    static constexpr std::size_t kPoints = KernelScene::kGridPoints;
    const KernelScene scene;
    field::FieldJob job;

    explicit PortableJob(double T) {
        scene.into(job);
        job.T = T;
    }
    // The chunks [bounds[i], bounds[i + 1]) from the last to the first, into a buffer of NaNs:
    // a chunk that wrote past its end would overwrite the chunk after it.
    std::vector<float> blocks(const std::vector<std::size_t>& bounds, const field::KernelSeam* seam,
                              field::FieldTally& tally) {
        std::vector<float> out(scene.px.size(), std::numeric_limits<float>::quiet_NaN());
        job.intensity = out.data();
        for (std::size_t i = bounds.size() - 1; i > 0; --i)
            EXPECT_TRUE(field::fieldBlockPortable(job, bounds[i - 1], bounds[i], tally, seam));
        out.resize(kPoints);
        return out;
    }
    std::vector<float> withLibrary() {
        std::vector<float> out(scene.px.size());
        job.intensity = out.data();
        field::FieldTally tally;
        EXPECT_TRUE(field::fieldPointsWithLibrary(job, 0, kPoints, tally));
        out.resize(kPoints);
        return out;
    }
};

int differingFloats(const std::vector<float>& a, const std::vector<float>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += !sameBits(a[i], b[i]);
    return differing;
}

// Chunks that begin and end on odd points, of one point and more: the last pair of an odd chunk
// has one point, and its other lane must not reach the next chunk.
struct Chunking {
    const char* name;
    std::vector<std::size_t> bounds;
};
void PrintTo(const Chunking& chunking, std::ostream* os) { *os << chunking.name; }

struct PortableBlocks : ::testing::TestWithParam<Chunking> {};

TEST_P(PortableBlocks, SameBitsAsTheLibraryEvenDisturbedWithinTheMargin) {
    for (double T : {1.0, 1.48}) {
        PortableJob scene(T);
        const std::vector<float> expected = scene.withLibrary();
        for (double delta : {0.0, 0x1p-38, -0x1p-38}) {
            SCOPED_TRACE(testing::Message() << "T " << T << ", disturbance " << delta);
            const field::KernelSeam seam{delta, true};
            field::FieldTally tally;
            EXPECT_EQ(differingFloats(scene.blocks(GetParam().bounds, &seam, tally), expected), 0);
            EXPECT_GT(tally.recomputed, 0);
            EXPECT_EQ(tally.libm, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chunkings, PortableBlocks,
    ::testing::Values(Chunking{"WholeGrid", {0, PortableJob::kPoints}},
                      Chunking{"OddBounds", {0, 1, 2, 5, 101, 1002, 20201, PortableJob::kPoints}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortableBlocksUnguarded, BitsDiffer) {
    // The kernel's own error already moves some sums across a midpoint; a disturbance within the
    // margin moves others.
    PortableJob scene(1.0);
    const std::vector<float> expected = scene.withLibrary();
    for (double delta : {0.0, 0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, false};
        field::FieldTally tally;
        EXPECT_GT(differingFloats(scene.blocks({0, PortableJob::kPoints}, &seam, tally), expected),
                  0);
        EXPECT_EQ(tally.recomputed, 0);
    }
}

// The AVX2 kernel's recomputation near float midpoints through CALC_FIELD, on x86-64 processors
// with AVX2 and FMA; it must run wherever /proc/cpuinfo lists both.
struct Kernel : ::testing::Test {
    void SetUp() override {
        if (!vectorPathExpected()) GTEST_SKIP() << "no AVX2 and FMA here";
        ASSERT_TRUE(field::avx2Supported())
            << "/proc/cpuinfo lists avx2 and fma, and the processor check says no";
    }
};

TEST_F(Kernel, PerturbationWithinTheMarginChangesNoBit) {
    for (double delta : {0x1p-38, -0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, true};
        for (const char* text : {"100", "148"}) {
            Program reference(Sources::Thirty, FieldPath::Reference, 1, 50, text);
            Program fast(Sources::Thirty, FieldPath::Auto, 1, 50, text);
            fast.d->seam = &seam;
            reference.d->CALC_FIELD();
            fast.d->fieldStats() = {};
            fast.d->CALC_FIELD();
            expectSameState(reference.S, fast.S);
            expectPathRan(*fast.d, FieldPath::Auto);
            EXPECT_GT(fast.d->fieldStats().recomputed, 0);
        }
    }
}

TEST_F(Kernel, WithoutTheRecomputationBitsDiffer) {
    // The kernel's own error already moves some sums across a midpoint; a perturbation within
    // the margin moves others.
    for (double delta : {0.0, 0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, false};
        Program reference(Sources::Thirty, FieldPath::Reference, 1, 50, "100");
        Program fast(Sources::Thirty, FieldPath::Auto, 1, 50, "100");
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

}  // namespace
}  // namespace diffraction
