#include <gtest/gtest.h>

#include "render/painters.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// A scene whose intensities are set by hand, so each pixel's level is known.
struct Painters : ::testing::Test, SceneFixture {
    void SetUp() override {
        S.XC = 30;
        S.HS = 1;
        // MS = 50 * 0.01 * 256 / 128 = 1: a level equals the intensity.
        S.TOTAL_MS = 128;
    }
    Colour screen(int x, int y) const { return d->Pic2.Point(30 + x, 30 + y); }
};

TEST_F(Painters, RampFromBlackThroughRedAndYellowToWhite) {
    const struct {
        float level;
        Colour colour;
    } cases[] = {{0, RGB(0, 0, 0)},         {127.5f, RGB(128, 0, 0)},   {255, RGB(255, 0, 0)},
                 {256, RGB(255, 1, 0)},     {510, RGB(255, 255, 0)},    {511, RGB(255, 255, 1)},
                 {765, RGB(255, 255, 255)}, {5000, RGB(255, 255, 255)}, {3e9f, RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        S.SCR(1, 1, 2) = c.level;
        d->PAINT_MURV();
        EXPECT_EQ(S.MS, 1.0f);
        EXPECT_EQ(screen(0, 0), c.colour);
    }
}

TEST_F(Painters, BrightnessZeroIsBlack) {
    controls.sliderY = 0;
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) S.SCR(x, y, 2) = 100;
    d->PAINT_MURV();
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y) ASSERT_EQ(screen(x, y), kBlack);
}

TEST_F(Painters, OneSourceAtStepOnePaintsDarkRed) {
    S.SCR.clear();
    clearSources();
    addSource(100, 100);
    gridOnly();
    d->CALC_FIELD();
    d->PAINT_MURV();
    EXPECT_NEAR(S.MS, 126.73, 0.01);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y) ASSERT_EQ(screen(x, y), RGB(127, 0, 0));
    EXPECT_EQ(d->Pic2.Point(30, 29), kBackground);
}

TEST_F(Painters, StepTwoCopiesEachSampleAsATwoByTwoBlock) {
    S.HS = 2;
    for (int x = 0; x <= 200; x += 2)
        for (int y = 0; y <= 200; y += 2)
            S.SCR(x, y, 2) = static_cast<float>(x / 2 + 100 * (y % 4 == 0));
    d->PAINT_MURV();
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            const int x = 2 * (1 + i / 2), y = 2 * (1 + j / 2);  // buffer pixel 1 is sample 2
            ASSERT_EQ(screen(i, j), RGB(x / 2 + 100 * (y % 4 == 0), 0, 0)) << i << "," << j;
        }
}

TEST_F(Painters, StepThreeShowsGreyBeyondTheLastSample) {
    S.HS = 3;
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) S.SCR(x, y, 2) = 50;
    d->PAINT_MURV();
    // w = 67 buffer pixels from 1: pixel 67 was never painted (the last sample is 198 = 3 * 66).
    EXPECT_EQ(screen(0, 0), RGB(50, 0, 0));
    EXPECT_EQ(screen(199, 100), kBackground);
    EXPECT_EQ(screen(100, 199), kBackground);
    EXPECT_EQ(screen(195, 195), RGB(50, 0, 0));
}

TEST_F(Painters, StopBeforePaintingLeavesOnlyTheFrame) {
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) S.SCR(x, y, 2) = 200, S.COL(x, y, 1) = 200;
    S.STP = 1;
    d->PAINT_MURV();
    EXPECT_EQ(d->PicBUF.Point(0, 5), RGB(200, 0, 0));  // only the column X = 0 was painted
    EXPECT_EQ(d->PicBUF.Point(1, 5), kBackground);
    EXPECT_EQ(d->Pic2.Point(30, 30), kBlack);
    for (int x = 1; x < 200; ++x) ASSERT_EQ(screen(x, 100), kBackground);

    d->PAINT_COLMURV();  // the colour painter still copies: grey from buffer column 1 on
    EXPECT_EQ(d->PicBUF.Point(0, 5), RGB(200, 0, 0));
    EXPECT_EQ(d->Pic2.Point(30, 30), kBackground);
    for (int x = 0; x < 200; ++x) ASSERT_EQ(screen(x, 100), kBackground);
    EXPECT_EQ(d->Pic2.Point(230, 100), kBlack);
}

TEST_F(Painters, ColourChannelsSaturateEachOnItsOwn) {
    const struct {
        float r, g, b;
        Colour colour;
    } cases[] = {{300, 10, 0, RGB(255, 10, 0)},
                 {0, 0, 0, RGB(0, 0, 0)},
                 {40000, 1e9f, 254.5f, RGB(255, 255, 254)},  // beyond 16 bits: still 255
                 {-20, 5, -1e9f, RGB(0, 5, 0)}};             // negative weights: 0
    for (const auto& c : cases) {
        S.COL(1, 1, 1) = c.r;
        S.COL(1, 1, 2) = c.g;
        S.COL(1, 1, 3) = c.b;
        d->PAINT_COLMURV();
        EXPECT_EQ(screen(0, 0), c.colour) << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(Painters, ZeroMeanPaintsBlackInsteadOfDividing) {
    S.TOTAL_MS = 0;
    d->PAINT_MURV();
    EXPECT_EQ(S.MS, 0.0f);
    EXPECT_EQ(screen(100, 100), kBlack);
    d->PAINT_COLMURV();
    EXPECT_EQ(screen(100, 100), kBlack);
}

TEST_F(Painters, NothingComputedYetPaintsNothing) {
    S.HS = 0;  // no computation has set the step
    d->PAINT_MURV();
    d->PAINT_COLMURV();
    for (Colour c : d->Pic2.pixels()) ASSERT_EQ(c, kBackground);
}

}  // namespace
}  // namespace diffraction
