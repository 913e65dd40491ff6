// The painters' columns in parallel against the plain loops written here as they stand: every
// pixel, counter and channel they leave, and the error where a level is not a number, with
// what was painted before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "parallel/parallel.h"
#include "render/painters.h"
#include "state/checked.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// The plain loops of both painters, for the comparison.
void plainMurv(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!render::beginPainting(S, SliderY, Pic2, PicBUF)) return;
    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= 200; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= 200; S.Y = add(S.Y, step)) {
            const std::int32_t c = render::colourLevel(
                static_cast<double>(S.SCR(S.X, S.Y, 2)) * S.MS, render::kRampTop);
            S.SR = c;
            S.SG = 0;
            S.SB = 0;
            if (c > 255) {
                S.SR = 255;
                S.SG = c - 255;
            }
            if (S.SG > 255) {
                S.SB = std::min(S.SG - 255, 255);
                S.SG = 255;
            }
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        if (S.STP == 1) {
            Pic2.Refresh();
            return;
        }
    }
    PicBUF.Refresh();
    render::copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

void plainColmurv(State& S, int SliderY, Surface& Pic2, Surface& PicBUF) {
    if (!render::beginPainting(S, SliderY, Pic2, PicBUF)) return;
    const std::int16_t step = S.HS;
    for (S.X = 0; S.X <= 200; S.X = add(S.X, step)) {
        for (S.Y = 0; S.Y <= 200; S.Y = add(S.Y, step)) {
            S.SR = render::colourLevel(static_cast<double>(S.COL(S.X, S.Y, 1)) * S.MS,
                                       render::kChannelTop);
            S.SG = render::colourLevel(static_cast<double>(S.COL(S.X, S.Y, 2)) * S.MS,
                                       render::kChannelTop);
            S.SB = render::colourLevel(static_cast<double>(S.COL(S.X, S.Y, 3)) * S.MS,
                                       render::kChannelTop);
            PicBUF.SetPixel(S.X / S.HS, S.Y / S.HS, RGB(S.SR, S.SG, S.SB));
        }
        if (S.STP == 1) break;
    }
    PicBUF.Refresh();
    render::copyPattern(PicBUF, Pic2, S.HS);
    Pic2.Refresh();
}

using Painter = void (*)(State&, int, Surface&, Surface&);

struct Scene {
    const char* name;
    int step;
    bool stop;
    // A NaN in plane 2 and in COL channel `channel` at this point (X, Y); none when X < 0.
    int nanX, nanY, channel;
};

const Scene kScenes[] = {
    {"Step1", 1, false, -1, 0, 0},
    {"Step3", 3, false, -1, 0, 0},
    {"Step7", 7, false, -1, 0, 0},
    {"Step200", 200, false, -1, 0, 0},
    {"Stopped", 2, true, -1, 0, 0},
    {"NaNAtTheFirstPoint", 1, false, 0, 0, 1},
    {"NaNInAMiddleColumn", 1, false, 97, 43, 2},
    {"NaNAtTheLastPoint", 1, false, 200, 200, 3},
    {"NaNInTheLastColumnAtStep3", 3, false, 198, 3, 2},
    {"NaNAfterAStop", 1, true, 150, 10, 1},
};
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// Levels spread over the ramp and the channels, different at every point.
void fill(State& S, const Scene& scene) {
    for (int x = 0; x <= 200; ++x)
        for (int y = 0; y <= 200; ++y) {
            S.SCR(x, y, 2) = static_cast<float>((x * 37 + y * 101) % 900) * 0.997f;
            for (int c = 1; c <= 3; ++c)
                S.COL(x, y, c) = static_cast<float>((x * 13 + y * 7 * c) % 300) * 1.003f;
        }
    S.HS = static_cast<std::int16_t>(scene.step);
    S.XC = 30;
    S.TOTAL_MS = 128;
    S.STP = scene.stop ? 1 : 0;
    S.SR = S.SG = S.SB = -7;  // what a painter that raises at the first point leaves
    if (scene.nanX >= 0) {
        S.SCR(scene.nanX, scene.nanY, 2) = std::numeric_limits<float>::quiet_NaN();
        S.COL(scene.nanX, scene.nanY, scene.channel) = std::numeric_limits<float>::quiet_NaN();
    }
}

struct ParallelPainters : ::testing::TestWithParam<std::tuple<Scene, int>> {};

TEST_P(ParallelPainters, AsThePlainLoops) {
    const auto& [scene, threads] = GetParam();
    const parallel::ThreadLimit limit(threads);
    const struct {
        const char* name;
        Painter painter, plain;
    } painters[] = {{"PAINT_MURV", render::PAINT_MURV, plainMurv},
                    {"PAINT_COLMURV", render::PAINT_COLMURV, plainColmurv}};
    for (const auto& p : painters) {
        SCOPED_TRACE(p.name);
        SceneFixture plain, parallel;
        std::string errors[2];
        int i = 0;
        for (SceneFixture* f : {&plain, &parallel}) {
            fill(f->S, scene);
            try {
                (f == &plain ? p.plain : p.painter)(f->S, 50, f->d->Pic2, f->d->PicBUF);
            } catch (const Error& e) {
                errors[i] = e.what();
            }
            ++i;
        }
        EXPECT_EQ(errors[0], errors[1]);
        EXPECT_EQ(errors[0].empty(), scene.nanX < 0 || (scene.stop && scene.nanX > 0));
        expectSameState(plain.S, parallel.S);
        EXPECT_TRUE(plain.d->PicBUF.pixels() == parallel.d->PicBUF.pixels());
        EXPECT_TRUE(plain.d->Pic2.pixels() == parallel.d->Pic2.pixels());
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ParallelPainters,
                         ::testing::Combine(::testing::ValuesIn(kScenes), ::testing::Values(1, 4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Threads" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace diffraction
