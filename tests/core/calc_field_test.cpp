#include <gtest/gtest.h>

#include "kernels/field_fast.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// The field computation over small hand-made scenes; both paths must pass.
struct CalcField : ::testing::TestWithParam<std::string>, SceneFixture {
    void SetUp() override {
        SKIP_UNLESS_HERE(GetParam());
        usePath(GetParam());
    }
};

// The reference runs the plain loops and leaves the fast computation's counts alone; the others
// run the kernels they name.
TEST_P(CalcField, RunsThePathItNames) {
    field::FieldStats untouched;
    untouched.threads = -1;
    d->fieldStats() = untouched;
    d->CALC_FIELD();
    const field::FieldStats& stats = d->fieldStats();
    if (GetParam() == kReference) {
        EXPECT_EQ(stats.threads, -1) << "the fast computation ran";
        return;
    }
    EXPECT_GT(stats.threads, 0) << "the fast computation did not run";
    EXPECT_EQ(std::string(stats.kernels), GetParam());
}

TEST_P(CalcField, DefaultsGiveUnitWaveNumberAndHeight250) {
    d->CALC_FIELD();
    EXPECT_EQ(S.T, 1.0);
    EXPECT_EQ(S.L, 250.0f);
    EXPECT_EQ(S.L2, 62500.0f);
    EXPECT_EQ(S.HS, 1);
}

TEST_P(CalcField, NoSourcesGiveZeroEverywhere) {
    S.STP = 1;
    for (int x = 0; x <= 200; ++x) S.SCR(x, 7, 2) = 5;  // older values are overwritten
    d->CALC_FIELD();
    for (int x = 0; x <= 200; ++x) ASSERT_EQ(S.SCR(x, 7, 2), 0.0f);
    EXPECT_EQ(S.TOTAL_MS, 0.0f);
    EXPECT_EQ(S.STP, 0);
}

TEST_P(CalcField, OneSourceGivesUnitIntensityEverywhere) {
    gridOnly();
    addSource(100, 60);
    d->CALC_FIELD();
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) ASSERT_NEAR(S.SCR(x, y, 2), 1.0f, 0x1p-23) << x << "," << y;
    EXPECT_NEAR(S.TOTAL_MS, 201.0 * 201.0 / 40000.0, 1e-5);
    EXPECT_EQ(S.X, 201);
    EXPECT_EQ(S.Y, 201);
    EXPECT_EQ(S.NIST, 2);
}

TEST_P(CalcField, TextWithoutNumberGivesKistSquared) {
    gridOnly();
    addSource(20, 20);
    addSource(40, 180);
    addSource(100, 100);
    controls.text1 = "abc";
    controls.slider1 = 10;
    d->CALC_FIELD();
    EXPECT_EQ(S.T, 0.0);
    for (int x = 0; x <= 200; x += 10)
        for (int y = 0; y <= 200; y += 10) ASSERT_EQ(S.SCR(x, y, 2), 9.0f);
    EXPECT_EQ(S.TOTAL_MS, 9.0f * 21 * 21 * 100 / 40000);
}

TEST_P(CalcField, StepThreeVisitsZeroToOneNinetyEight) {
    gridOnly();
    addSource(100, 100);
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) S.SCR(x, y, 2) = -1;
    controls.slider1 = 3;
    d->CALC_FIELD();
    int visited = 0;
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) {
            const bool sampled = x % 3 == 0 && y % 3 == 0;
            ASSERT_NEAR(S.SCR(x, y, 2), sampled ? 1.0f : -1.0f, 0x1p-23) << x << "," << y;
            visited += sampled;
        }
    EXPECT_EQ(visited, 67 * 67);
    EXPECT_EQ(S.X, 201);
    // 67 * 67 unit intensities divided by (200 / 3)^2
    EXPECT_NEAR(S.TOTAL_MS, 9.0 * 4489 / 40000, 1e-5);
}

TEST_P(CalcField, IntensitiesStayWithinKistSquared) {
    controls.slider1 = 4;
    d->SETUP_SCENE();
    d->CALC_FIELD();
    const double top = static_cast<double>(S.KIST) * S.KIST * (1 + 1e-5);
    for (int x = 0; x <= 200; x += 4)
        for (int y = 0; y <= 200; y += 4) {
            ASSERT_GE(S.SCR(x, y, 2), 0.0f);
            ASSERT_LE(S.SCR(x, y, 2), top);
        }
}

TEST_P(CalcField, PhaseOverflowRaises) {
    gridOnly();
    addSource(100, 100);
    controls.text1 = "1e308";  // T = 1e306, the phase R2 * T exceeds the double range
    EXPECT_THROW(d->CALC_FIELD(), Error);
    controls.text1 = "1e400";
    EXPECT_THROW(d->CALC_FIELD(), Error);
}

std::vector<std::string> allPaths() {
    std::vector<std::string> paths = {kReference};
    for (const std::string& name : kernelNames()) paths.push_back(name);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, CalcField, ::testing::ValuesIn(allPaths()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
