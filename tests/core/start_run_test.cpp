#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "state/error.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct StartRun : ::testing::Test, SceneFixture {
    void SetUp() override {
        controls.slider1 = 10;  // 21 x 21 samples keep white-light runs quick
        d->SETUP_SCENE();
    }
    void oneSourceAtTheCentre() {
        clearSources();
        addSource(100, 100);
    }
    // Pic2 of one undisturbed white-light run at step 10 over the same sources.
    std::vector<Colour> undisturbedWhiteLight() const {
        SceneFixture fresh;
        fresh.controls.slider1 = 10;
        fresh.controls.check1 = 1;
        fresh.d->SETUP_SCENE();
        fresh.S.IST = S.IST;
        fresh.S.KIST = S.KIST;
        fresh.d->START_RUN();
        return fresh.d->Pic2.pixels();
    }
};

TEST_F(StartRun, MonochromeComputesOnceAtTheTypedFrequency) {
    controls.text1 = "50";
    d->START_RUN();
    EXPECT_EQ(S.T, 0.5);
    EXPECT_EQ(controls.doEventsCalls, 0);
    EXPECT_EQ(controls.text1, "50");
    EXPECT_NE(d->Pic2.Point(100, 100), kBackground);
    EXPECT_EQ(d->Pic2.Point(230, 230), kBlack);  // the copy covers the top and left edges
}

TEST_F(StartRun, WhiteLightStepsThroughTheTable) {
    controls.check1 = 1;
    std::map<float, std::int16_t> rows;
    std::vector<std::string> texts;
    std::vector<float> progress;
    controls.onDoEvents = [&] {
        rows[S.F] = S.NRAD;
        texts.push_back(controls.text1);
        progress.push_back(controls.progressValue);
        EXPECT_EQ(S.T, static_cast<double>(S.F) / 5 * 0.01);
    };
    d->START_RUN();
    EXPECT_EQ(controls.doEventsCalls, 59);
    const std::pair<float, int> expected[] = {
        {450, 1}, {455, 12}, {595, 318}, {735, 625}, {740, 636}};
    for (auto [F, row] : expected) EXPECT_EQ(rows.at(F), row) << F;
    // The field shows F / 5 at every step, "90", "91" … "148", as plain whole numbers.
    std::vector<std::string> expectedTexts;
    for (int F = 450; F <= 740; F += 5) expectedTexts.push_back(std::to_string(F / 5));
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_EQ(controls.text1, "148");
    EXPECT_EQ(progress[1], 6);
    EXPECT_EQ(controls.progressValue, 291);
    EXPECT_EQ(controls.progressMax, 291);
    EXPECT_EQ(S.F, 745);
    EXPECT_EQ(S.Y_RAD, 0.0002f);
}

TEST_F(StartRun, WhiteLightAccumulatesWeightedIntensities) {
    controls.check1 = 1;
    for (int k = 1; k <= 635; ++k)
        S.RAD(k, 1) = 1, S.RAD(k, 2) = 2, S.RAD(k, 3) = static_cast<std::int16_t>(k);
    oneSourceAtTheCentre();
    d->START_RUN();
    // Intensity 1 everywhere: 58 steps add 0.0002 * weight each; row 636 of the last adds 0.
    float red = 0, blue = 0;
    for (int F = 450; F <= 735; F += 5) {
        const double row = std::nearbyint((F - 450.0) * (635.0 / 290.0) + 1);
        red = static_cast<float>(1.0f * static_cast<double>(0.0002f) * 1.0f + red);
        blue = static_cast<float>(1.0f * static_cast<double>(0.0002f) * static_cast<float>(row) +
                                  blue);
    }
    EXPECT_EQ(S.COL(0, 0, 1), red);
    EXPECT_EQ(S.COL(200, 200, 3), blue);
    EXPECT_EQ(S.COL(5, 5, 1), 0.0f);  // not a sample at step 10
}

// The additions of one step against the plain loops over X, Y and the channels, on sums and
// intensities with every bit of their mantissas in use.
TEST_F(StartRun, ColourSumsAreThoseOfThePlainLoops) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0, 1800);
    for (const std::int16_t step : {1, 3, 7, 10}) {
        SCOPED_TRACE(step);
        for (int c = 1; c <= 3; ++c)
            for (int y = 0; y <= 200; ++y)
                for (int x = 0; x <= 200; ++x)
                    S.SCR(x, y, 2) = value(random), S.COL(x, y, c) = value(random);
        S.HS = step;
        S.Y_RAD = 0.0002f;
        S.NRAD = 318;
        S.RAD(318, 1) = 32767, S.RAD(318, 2) = -32768, S.RAD(318, 3) = 12345;
        State plain = S;
        for (plain.X = 0; plain.X <= 200; plain.X += step)
            for (plain.Y = 0; plain.Y <= 200; plain.Y += step)
                for (int c = 1; c <= 3; ++c)
                    plain.COL(plain.X, plain.Y, c) =
                        static_cast<float>(static_cast<double>(plain.SCR(plain.X, plain.Y, 2)) *
                                               plain.Y_RAD * static_cast<float>(plain.RAD(318, c)) +
                                           plain.COL(plain.X, plain.Y, c));
        d->accumulateColours();
        EXPECT_TRUE(std::equal(S.COL.data(), S.COL.data() + S.COL.count, plain.COL.data()));
        EXPECT_EQ(S.X, plain.X);
        EXPECT_EQ(S.Y, plain.Y);
    }
}

TEST_F(StartRun, WhiteLightOfTheTableIsNeutralGrey) {
    controls.check1 = 1;
    controls.slider1 = 1;
    loadTable();
    oneSourceAtTheCentre();
    d->START_RUN();
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 200; y += 7) {
            const Colour c = d->Pic2.Point(30 + x, 30 + y);
            ASSERT_NEAR(redOf(c), 128, 1);
            ASSERT_NEAR(greenOf(c), redOf(c), 1);
            ASSERT_NEAR(blueOf(c), redOf(c), 1);
        }
}

TEST_F(StartRun, NestedWhiteLightRunEndsTheOuterOne) {
    controls.check1 = 1;
    int depth = 0, colourPaints = 0;
    d->Pic2.onRefresh = [&] { ++colourPaints; };
    controls.onDoEvents = [&] {
        if (S.F == 600 && depth == 0) {
            ++depth;
            d->START_RUN();  // a press of "Старт" during the event processing
        }
    };
    d->START_RUN();
    EXPECT_EQ(S.F, 750);
    // The nested run made 59 steps, the outer one 31 (450..600), and both painted.
    EXPECT_EQ(controls.doEventsCalls, 59 + 31);
    EXPECT_GE(colourPaints, 2);
}

// Runs `body` on a thread with a stack of `bytes`, as small as a thread's stack may be. Built for
// WebAssembly, which has no threads here, on the main stack, which the build sets to 1 MB.
void onStackOf([[maybe_unused]] std::size_t bytes, const std::function<void()>& body) {
#ifdef __EMSCRIPTEN__
    body();
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
    };
    auto* argument = const_cast<std::function<void()>*>(&body);
    ASSERT_EQ(pthread_create(&thread, &attributes, run, argument), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
#endif
}

// Every event point asks for a run, tens of thousands of times: each request starts a run nested
// inside the one processing events, down to the bound, where the requests of a run's event points
// make one run that starts when it ends. On a 1 MB stack.
TEST_F(StartRun, RunsRequestedAtEveryEventPointNestOnlyToTheBound) {
    controls.check1 = 1;
    oneSourceAtTheCentre();
    constexpr int kRequests = 20000;
    int requests = kRequests, deepest = 0, runsAtTheBound = 0;
    std::uintptr_t stackAtDepth[Diffraction::kMaxRunDepth + 1] = {};
    controls.onDoEvents = [&] {
        const int depth = d->runDepth();
        volatile char probe = 0;
        stackAtDepth[depth] = reinterpret_cast<std::uintptr_t>(&probe);
        deepest = std::max(deepest, depth);
        if (depth == Diffraction::kMaxRunDepth && S.F == 450) ++runsAtTheBound;
        if (requests > 0) {
            --requests;
            d->START_RUN();
        }
    };
    onStackOf(1 << 20, [&] {
        while (requests > 0) {
            d->START_RUN();
            ASSERT_EQ(d->runDepth(), 0);
        }
    });
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(deepest, Diffraction::kMaxRunDepth);
    // 59 requests at the bound make one run there: far fewer runs than requests.
    EXPECT_GT(runsAtTheBound, 1);
    EXPECT_LT(runsAtTheBound, kRequests / 50);
    const std::uintptr_t perLevel =
        (stackAtDepth[1] - stackAtDepth[Diffraction::kMaxRunDepth - 1]) /
        (Diffraction::kMaxRunDepth - 2);
    RecordProperty("stack_bytes_per_level", static_cast<int>(perLevel));

    // The last run's picture is what one undisturbed run paints.
    EXPECT_EQ(d->Pic2.pixels(), undisturbedWhiteLight());
}

// Runs nested to the bound at their first event points; there, three requests and a stop. The
// run at the bound answers the stop at once, goes on to its end and then starts one more run,
// which paints what an undisturbed run paints.
TEST_F(StartRun, RequestsAtTheBoundStartOneRunWhenItEnds) {
    controls.check1 = 1;
    controls.slider1 = 10;
    oneSourceAtTheCentre();
    int runsAtTheBound = 0;
    bool requested = false;
    controls.onDoEvents = [&] {
        const int depth = d->runDepth();
        if (S.F != 450) return;
        if (depth < Diffraction::kMaxRunDepth) {
            d->START_RUN();
            return;
        }
        ++runsAtTheBound;
        if (requested) return;
        requested = true;
        for (int i = 0; i < 3; ++i) d->START_RUN();
        EXPECT_EQ(d->runDepth(), Diffraction::kMaxRunDepth);  // none of them started here
        S.STP = 1;
    };
    d->START_RUN();
    EXPECT_EQ(runsAtTheBound, 2);
    EXPECT_EQ(d->runDepth(), 0);

    EXPECT_EQ(d->Pic2.pixels(), undisturbedWhiteLight());
    // Nothing was left remembered: the next run is one run.
    controls.onDoEvents = nullptr;
    const int calls = controls.doEventsCalls;
    d->START_RUN();
    EXPECT_EQ(controls.doEventsCalls - calls, 59);
}

// Runs nested to the bound at their first event points; there a request, and then the run at
// the bound raises. The error reaches the handler that started that run, which reports it as the
// window's boundary does, and the run above goes on to its end: the request went with the run
// that raised, so no other run starts there.
TEST_F(StartRun, ARunRequestedAtTheBoundGoesWithTheRunIfItRaises) {
    controls.check1 = 1;
    oneSourceAtTheCentre();
    std::vector<std::string> errors;
    int runsBelowTheBound = 0;
    controls.onDoEvents = [&] {
        const int depth = d->runDepth();
        if (S.F != 450) return;
        if (depth == Diffraction::kMaxRunDepth - 1) ++runsBelowTheBound;
        if (!errors.empty()) return;
        if (depth == Diffraction::kMaxRunDepth) {
            d->START_RUN();        // remembered
            controls.slider1 = 0;  // and the next step raises
            return;
        }
        try {
            d->START_RUN();
        } catch (const Error& e) {
            errors.push_back(e.what());
            controls.slider1 = 10;
        }
    };
    d->START_RUN();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(runsBelowTheBound, 1);
    EXPECT_EQ(d->runDepth(), 0);
}

TEST_F(StartRun, StopDuringTheLastStepReachesTheColourPainter) {
    controls.check1 = 1;
    loadTable();
    controls.onDoEvents = [&] {
        if (S.F == 735) S.STP = 1;  // cleared again by the computation of the next step
        if (S.F == 740) S.STP = 1;
    };
    d->START_RUN();
    // Only column X = 0 reached the buffer; the copy starts at buffer column 1: grey inside.
    EXPECT_EQ(d->Pic2.Point(130, 130), kBackground);
    EXPECT_EQ(d->Pic2.Point(230, 130), kBlack);

    controls.onDoEvents = [&] {
        if (S.F == 735) S.STP = 1;
    };
    d->START_RUN();
    EXPECT_NE(d->Pic2.Point(130, 130), kBackground);
}

TEST_F(StartRun, WithoutSourcesEverythingIsBlack) {
    SceneFixture empty;
    empty.d->START_RUN();  // before setup: no sources, zero mean
    EXPECT_EQ(empty.S.TOTAL_MS, 0.0f);
    EXPECT_EQ(empty.d->Pic2.Point(100, 100), kBlack);
    empty.controls.check1 = 1;
    empty.controls.slider1 = 10;
    empty.d->START_RUN();
    EXPECT_EQ(empty.d->Pic2.Point(100, 100), kBlack);
}

}  // namespace
}  // namespace diffraction
