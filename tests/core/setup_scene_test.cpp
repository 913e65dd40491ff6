#include <gtest/gtest.h>

#include <set>

#include "state/checked.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct SetupScene : ::testing::Test, SceneFixture {};

TEST_F(SetupScene, PlacesAtMostThirtySourcesInOrderWithoutDuplicates) {
    d->SETUP_SCENE();
    ASSERT_GE(S.KIST, 1);
    ASSERT_LE(S.KIST, 30);
    std::set<std::pair<float, float>> seen;
    for (int n = 1; n <= S.KIST; ++n) {
        const float x = S.IST(n, 1), y = S.IST(n, 2);
        SCOPED_TRACE(n);
        EXPECT_EQ(S.SRC(static_cast<int>(x / 2), static_cast<int>(y / 2), 0), 1.0f);
        EXPECT_GE(x, 20);
        EXPECT_LE(x, 180);
        EXPECT_GE(y, 20);
        EXPECT_LE(y, 180);
        EXPECT_EQ(static_cast<int>(x) % 2, 0);
        EXPECT_EQ(static_cast<int>(y) % 2, 0);
        EXPECT_TRUE(seen.insert({x, y}).second) << "listed twice";
        if (n > 1) {
            EXPECT_TRUE(std::pair(S.IST(n - 1, 1), S.IST(n - 1, 2)) < std::pair(x, y));
        }
    }
    int marked = 0;
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) marked += S.SRC(i, j, 0) > 0;
    EXPECT_EQ(marked, S.KIST);
    EXPECT_EQ(S.IST(0, 1), 0.0f);
}

TEST_F(SetupScene, FillsTheGridsAndDisablesItself) {
    controls.slider1 = 3;
    d->SETUP_SCENE();
    EXPECT_FALSE(controls.command1Enabled);
    EXPECT_EQ(S.XC, 30);
    EXPECT_EQ(S.HS, 3);
    EXPECT_EQ(S.SRC(100, 7, 1), 200.0f);
    EXPECT_EQ(S.SRC(100, 7, 2), 14.0f);
    EXPECT_EQ(S.SRC(0, 7, 1), 0.0f);
    EXPECT_EQ(S.SCR(200, 5, 1), 200.0f);
    EXPECT_EQ(S.SCR(200, 5, 3), 5.0f);
    EXPECT_EQ(S.SCR(0, 5, 3), 0.0f);
}

TEST_F(SetupScene, SameSourcesOnEveryStart) {
    d->SETUP_SCENE();
    SceneFixture again;
    again.d->SETUP_SCENE();
    ASSERT_EQ(again.S.KIST, S.KIST);
    for (int n = 1; n <= S.KIST; ++n) {
        EXPECT_EQ(again.S.IST(n, 1), S.IST(n, 1));
        EXPECT_EQ(again.S.IST(n, 2), S.IST(n, 2));
    }
}

TEST_F(SetupScene, DrawsYellowDiscsAndFrames) {
    d->SETUP_SCENE();
    const Colour yellow = RGB(255, 255, 0);
    for (int n = 1; n <= S.KIST; ++n) {
        const int cx = 30 + static_cast<int>(S.IST(n, 1)), cy = 30 + static_cast<int>(S.IST(n, 2));
        SCOPED_TRACE(n);
        EXPECT_EQ(d->Pic1.Point(cx, cy), yellow);      // filled inside
        EXPECT_EQ(d->Pic1.Point(cx + 3, cy), yellow);  // radius 3
    }
    for (Surface* pic : {&d->Pic1, &d->Pic2}) {
        EXPECT_EQ(pic->Point(30, 30), kBlack);
        EXPECT_EQ(pic->Point(230, 230), kBlack);
        EXPECT_EQ(pic->Point(29, 30), kBackground);
    }
    EXPECT_EQ(d->Pic2.Point(130, 130), kBackground);
}

// The generator's sequence pins the sources: std::mt19937, never seeded, gives the same numbers
// on every machine. Of each pair of draws the first (r1) gives the row j and the second (r2) the
// column i: a source at x = 2i, y = 2j.
TEST_F(SetupScene, FirstDrawsGiveTheseCells) {
    struct Pair {
        const char* draws;
        int i, j;
    };
    const Pair pairs[] = {
        {"1st pair: r1 0.8147, r2 0.1355", 21, 75}, {"2nd pair: r1 0.9058, r2 0.8350", 77, 82},
        {"3rd pair: r1 0.1270, r2 0.9689", 88, 20}, {"4th pair: r1 0.9134, r2 0.2210", 28, 83},
        {"5th pair: r1 0.6324, r2 0.3082", 35, 61},
    };
    d->SETUP_SCENE();
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.draws);
        EXPECT_EQ(S.SRC(p.i, p.j, 0), 1.0f);
        EXPECT_EQ(S.SRC(p.j, p.i, 0), 0.0f) << "the draws' roles swapped";
    }
    // All 30 pairs land on different cells; the list runs from the smallest column to the largest.
    EXPECT_EQ(S.KIST, 30);
    EXPECT_EQ(std::pair(S.IST(1, 1), S.IST(1, 2)), std::pair(20.0f, 42.0f));  // 16th pair: 10, 21
    EXPECT_EQ(std::pair(S.IST(30, 1), S.IST(30, 2)), std::pair(180.0f, 174.0f));  // 9th: 90, 87
}

// The rounding rule that puts a draw of exactly 1/32 on grid line 12, not 13.
TEST(SourceRounding, HalfwayDrawsRoundToEven) {
    EXPECT_EQ(toInt16(static_cast<double>(1.0f / 32) * 80 + 10), 12);
    EXPECT_EQ(toInt16(static_cast<double>(0x1p-24f * 0xFFFFFF) * 80 + 10), 90);
    EXPECT_EQ(toInt16(0.0 * 80 + 10), 10);
}

}  // namespace
}  // namespace diffraction
