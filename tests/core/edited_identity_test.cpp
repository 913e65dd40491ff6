// Pictures of edited source sets, presets and up to 60 sources: every fast path against the
// plain loops, bit for bit, in one colour and in white light, at several thread counts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/control_events.h"
#include "core/work_space.h"
#include "parallel/parallel.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// A set of sources, and the clicks (plane units) that edit it after setup, as the user makes
// them: each program gets the same.
struct EditScene {
    std::string name;
    int preset = -1;          // a preset's index, or -1
    int count = 0;            // else this many distinct random grid points (0: setup's own)
    unsigned clicksSeed = 0;  // and then 40 random clicks over the plane, when not 0
};

void PrintTo(const EditScene& scene, std::ostream* os) { *os << scene.name; }

SourceList randomPoints(int count, unsigned seed) {
    std::mt19937 random(seed);
    SourceList list;
    while (static_cast<int>(list.size()) < count) {
        const Point p{20 + 2 * static_cast<int>(random() % 81),
                      20 + 2 * static_cast<int>(random() % 81)};
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    }
    return ordered(list);
}

std::vector<EditScene> scenes() {
    std::vector<EditScene> list;
    for (std::size_t k = 0; k < presets().size(); ++k) {
        std::string name = "Preset" + std::to_string(k);
        list.push_back({name, static_cast<int>(k)});
    }
    for (unsigned seed : {1u, 2u, 3u})
        list.push_back({"Clicks" + std::to_string(seed), -1, 0, seed});
    for (int count : {31, 45, 60}) list.push_back({"Sources" + std::to_string(count), -1, count});
    list.push_back({"Sources60Clicks", -1, 60, 4});
    return list;
}

struct Program : SceneFixture {
    ControlEvents events{*d, controls};
    std::vector<std::string> reported;
    Program(const EditScene& scene, const std::string& path, int step, int white) {
        usePath(path);
        loadTable();
        controls.slider1 = step;
        controls.check1 = 0;
        events.report = [this](const std::string& m) { reported.push_back(m); };
        events.handle(Control::Command1);
        if (scene.preset >= 0) events.handle(Control::Preset, scene.preset);
        if (scene.count > 0) d->PLACE_SOURCES(randomPoints(scene.count, 7));
        if (scene.clicksSeed) {
            std::mt19937 random(scene.clicksSeed);
            for (int k = 0; k < 40; ++k)
                events.handle(Control::Pic1Click,
                              pointValue(30 + static_cast<int>(random() % 200),
                                         30 + static_cast<int>(random() % 200)));
        }
        controls.check1 = white;
        d->fieldStats() = {};
        events.handle(Control::Command6);
    }
};

using Case = std::tuple<EditScene, std::string, int>;

void expectSame(const EditScene& scene, const std::string& path, int threads, int step, int white) {
    const parallel::ThreadLimit limit(threads);
    Program reference(scene, kReference, step, white);
    Program fast(scene, path, step, white);
    EXPECT_EQ(reference.reported, std::vector<std::string>{});
    EXPECT_EQ(fast.reported, std::vector<std::string>{});
    EXPECT_GT(fast.d->fieldStats().threads, 0) << "the fast computation did not run";
    EXPECT_EQ(sourcesOf(fast.S), sourcesOf(reference.S));
    expectSameState(reference.S, fast.S);
    EXPECT_TRUE(reference.d->Pic1.pixels() == fast.d->Pic1.pixels());
    EXPECT_TRUE(reference.d->Pic2.pixels() == fast.d->Pic2.pixels());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const auto& [scene, path, threads] = info.param;
    return scene.name + "_" + path + "_Threads" + std::to_string(threads);
}

struct EditedMonochrome : ::testing::TestWithParam<Case> {};
TEST_P(EditedMonochrome, SameBitsAsThePlainLoops) {
    const auto& [scene, path, threads] = GetParam();
    SKIP_UNLESS_HERE(path);
    expectSame(scene, path, threads, 3, 0);
}
INSTANTIATE_TEST_SUITE_P(Edits, EditedMonochrome,
                         ::testing::Combine(::testing::ValuesIn(scenes()),
                                            ::testing::ValuesIn(kernelNames()),
                                            ::testing::Values(1, 3)),
                         caseName);

struct EditedWhiteLight : ::testing::TestWithParam<Case> {};
TEST_P(EditedWhiteLight, SameColourSumsAndPicture) {
    const auto& [scene, path, threads] = GetParam();
    SKIP_UNLESS_HERE(path);
    expectSame(scene, path, threads, 7, 1);
}
INSTANTIATE_TEST_SUITE_P(
    Edits, EditedWhiteLight,
    ::testing::Combine(  // the 9-source grating, the slit, random clicks, 31, 60, and 60 edited
        ::testing::Values(scenes()[6], scenes()[7], scenes()[12], scenes()[15], scenes()[17],
                          scenes()[18]),
        ::testing::ValuesIn(kernelNames()), ::testing::Values(2)),
    caseName);

}  // namespace
}  // namespace diffraction
