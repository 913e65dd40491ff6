#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/control_events.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// The events that edit the sources, against a fresh program set up with the resulting sources
// and run once with the same controls: the pictures and the state must be the same.
struct SourceEvents : ::testing::Test, SceneFixture {
    ControlEvents events{*d, controls};
    std::vector<std::string> reported;
    void SetUp() override {
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        events.report = [this](const std::string& m) { reported.push_back(m); };
        ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
        controls.slider1 = 5;  // a coarse step keeps white light quick
    }
    Outcome click(int x, int y) {  // at the plane's (x, y)
        return events.handle(Control::Pic1Click, pointValue(30 + x, 30 + y));
    }
    Outcome preset(const char* name) {
        for (std::size_t k = 0; k < presets().size(); ++k)
            if (presets()[k].name == std::string(name))
                return events.handle(Control::Preset, static_cast<int>(k));
        ADD_FAILURE() << "no preset " << name;
        return Outcome::Failed;
    }
    // The program as setup with these sources and one run leave it.
    std::unique_ptr<SceneFixture> fresh(const SourceList& sources) {
        auto p = std::make_unique<SceneFixture>();
        p->controls.slider1 = controls.slider1;
        p->controls.sliderY = controls.sliderY;
        p->controls.sliderL = controls.sliderL;
        p->controls.check1 = controls.check1;
        p->controls.text1 = controls.text1;
        p->loadTable();
        p->d->SETUP_SCENE(sources);
        p->d->START_RUN();
        return p;
    }
    void expectAsFresh(const SourceList& sources) {
        const auto p = fresh(sources);
        EXPECT_EQ(sourcesOf(S), sources);
        EXPECT_TRUE(d->Pic1.pixels() == p->d->Pic1.pixels()) << "Pic1 as setup draws it";
        EXPECT_TRUE(d->Pic2.pixels() == p->d->Pic2.pixels()) << "Pic2 as one run paints it";
        expectSameArray(p->S.SCR, S.SCR);
        expectSameArray(p->S.COL, S.COL);
        EXPECT_EQ(S.TOTAL_MS, p->S.TOTAL_MS);
    }
};

TEST_F(SourceEvents, EditsRedrawAndRecomputeAtOnce) {
    struct Row {
        const char* shows;
        std::function<Outcome(SourceEvents&)> act;
        SourceList after;
    };
    const Row rows[] = {
        {"a preset before setup sets up with it",
         [](SourceEvents& t) { return t.preset("Два источника, 40"); },
         {{80, 100}, {120, 100}}},
        {"a click between points adds the nearest",
         [](SourceEvents& t) { return t.click(101, 99); },
         {{80, 100}, {100, 100}, {120, 100}}},
        {"a click on a disc removes it",
         [](SourceEvents& t) { return t.click(81, 101); },
         {{100, 100}, {120, 100}}},
        {"Space at the cursor adds",
         [](SourceEvents& t) { return t.events.handle(Control::Pic1Toggle, pointValue(20, 180)); },
         {{20, 180}, {100, 100}, {120, 100}}},
        {"Space at the cursor removes",
         [](SourceEvents& t) { return t.events.handle(Control::Pic1Toggle, pointValue(100, 100)); },
         {{20, 180}, {120, 100}}},
        {"a click outside the grid does nothing",
         [](SourceEvents& t) { return t.click(5, 100); },
         {{20, 180}, {120, 100}}},
        {"a preset replaces the sources",
         [](SourceEvents& t) { return t.preset("Решётка: 3 через 20"); },
         {{80, 100}, {100, 100}, {120, 100}}},
        {"the last one removed", [](SourceEvents& t) { return t.preset("Убрать все"); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        EXPECT_EQ(row.act(*this), Outcome::Completed);
        EXPECT_FALSE(controls.command1Enabled);
        expectAsFresh(row.after);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(SourceEvents, AClickBeforeSetupDoesNothing) {
    EXPECT_EQ(click(100, 100), Outcome::Completed);
    EXPECT_EQ(S.XC, 0);
    EXPECT_EQ(S.KIST, 0);
    EXPECT_TRUE(controls.command1Enabled);
}

TEST_F(SourceEvents, RandomPresetDrawsFromSetupsGenerator) {
    ASSERT_EQ(preset("Случайно"), Outcome::Completed);
    SceneFixture setup;
    setup.d->SETUP_SCENE();
    EXPECT_EQ(sourcesOf(S), sourcesOf(setup.S)) << "before setup: setup's own draws";
    ASSERT_EQ(preset("Случайно"), Outcome::Completed);
    EXPECT_EQ(sourcesOf(S), setup.d->randomSources()) << "then the generator's next ones";
    expectAsFresh(sourcesOf(S));
}

TEST_F(SourceEvents, The61stIsRefusedWithAMessageAndNothingElseChanges) {
    std::string text = "v1_st=5_s=";
    for (int k = 0; k < 60; ++k)
        text.append(k ? "," : "").append(std::to_string(20 + 2 * k)).append(".100");
    ASSERT_EQ(events.handle(Control::Experiment, text), Outcome::Completed);
    ASSERT_EQ(S.KIST, 60);
    const auto pic1 = d->Pic1.pixels(), pic2 = d->Pic2.pixels();
    EXPECT_EQ(click(100, 150), Outcome::Completed);
    EXPECT_NE(controls.status.find("60"), std::string::npos) << controls.status;
    EXPECT_EQ(S.KIST, 60);
    EXPECT_TRUE(d->Pic1.pixels() == pic1);
    EXPECT_TRUE(d->Pic2.pixels() == pic2);
    EXPECT_EQ(click(20, 100), Outcome::Completed) << "a removal is taken";
    EXPECT_EQ(S.KIST, 59);
    EXPECT_EQ(controls.status, "") << "the next edit clears the message";
}

TEST_F(SourceEvents, AnExperimentSetsTheControlsAndComputesOnce) {
    controls.slider1 = 1;
    ASSERT_EQ(events.handle(Control::Experiment, "v1_f=90_h=200_st=4_b=70_w=0_s=90.100,110.100"),
              Outcome::Completed);
    EXPECT_EQ(controls.text1, "90");
    EXPECT_EQ(controls.sliderL, 100);
    EXPECT_EQ(controls.slider1, 4);
    EXPECT_EQ(controls.sliderY, 70);
    EXPECT_EQ(controls.check1, 0);
    EXPECT_EQ(controls.label4, "70");
    EXPECT_EQ(controls.label8, "4");
    expectAsFresh({{90, 100}, {110, 100}});
    EXPECT_EQ(*events.experiment(), "v1_f=90_h=200_st=4_b=70_w=0_s=90.100,110.100");

    // A text that cannot be read changes nothing.
    const auto pic2 = d->Pic2.pixels();
    EXPECT_EQ(events.handle(Control::Experiment, "v1_f=80_s=91.100"), Outcome::Failed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("не на сетке"), std::string::npos) << reported[0];
    EXPECT_EQ(controls.text1, "90");
    EXPECT_TRUE(d->Pic2.pixels() == pic2);
}

TEST_F(SourceEvents, WhiteLightIsRecomputedAfterAnEdit) {
    controls.check1 = 1;
    ASSERT_EQ(preset("Один источник"), Outcome::Completed);
    ASSERT_EQ(click(120, 100), Outcome::Completed);
    EXPECT_EQ(controls.text1, "148") << "a white-light run";
    controls.text1 = "100";
    expectAsFresh({{100, 100}, {120, 100}});
}

// An edit at a white-light run's event point starts a run of its own inside it; the outer run
// ends after its step and the picture is the edited set's.
TEST_F(SourceEvents, AnEditDuringWhiteLight) {
    controls.check1 = 1;
    ASSERT_EQ(preset("Решётка: 3 через 20"), Outcome::Completed);
    int points = 0;
    controls.onDoEvents = [&] {
        if (++points == 5) {
            EXPECT_EQ(click(100, 100), Outcome::Completed);
        }
    };
    ASSERT_EQ(events.handle(Control::Command6), Outcome::Completed);
    EXPECT_GT(points, 59) << "the nested run had its own event points";
    controls.onDoEvents = nullptr;
    controls.text1 = "100";
    expectAsFresh({{80, 100}, {120, 100}});
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace diffraction
