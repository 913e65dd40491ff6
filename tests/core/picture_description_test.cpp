#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control_events.h"
#include "core/picture_description.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct Described : ::testing::Test, SceneFixture {
    ControlEvents events{*d, controls};
    std::vector<std::string> reported;
    void SetUp() override {
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        events.report = [this](const std::string& m) { reported.push_back(m); };
        ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
    }
    std::string screen() const { return describeScreenPlane(d->onPic2); }
};

// The screen plane's description follows the picture painted last, not the controls as they
// stand: a typed frequency or a ticked box says nothing until a painter paints with it.
TEST_F(Described, ScreenPlaneSaysWhatWasPainted) {
    struct Row {
        const char* shows;
        const char* text1;
        int check1, sliderL;
        Control control;
        int value;
        const char* said;
    };
    const Row rows[] = {
        {"a repaint before «Установка» paints nothing", "100", 0, 50, Control::SliderY, 40,
         "плоскость экрана: пусто"},
        {"«Установка» draws the frame alone", "100", 0, 50, Control::Command1, 0,
         "плоскость экрана: пусто"},
        {"the design values", "100", 0, 50, Control::Command6, 0,
         "плоскость экрана: 500 ТГц, высота 250, шаг 1"},
        {"a frequency typed but not computed", "90", 0, 50, Control::SliderY, 60,
         "плоскость экрана: 500 ТГц, высота 250, шаг 1"},
        {"a fraction with a decimal comma", "99.5", 0, 50, Control::Command6, 0,
         "плоскость экрана: 497,5 ТГц, высота 250, шаг 1"},
        {"the height slider at its bottom", "148", 0, 200, Control::SliderL, 200,
         "плоскость экрана: 740 ТГц, высота 100, шаг 1"},
        {"a coarser step", "148", 0, 200, Control::Slider1, 4,
         "плоскость экрана: 740 ТГц, высота 100, шаг 4"},
        {"white light", "100", 1, 0, Control::SliderL, 0,
         "плоскость экрана: белый свет, 450–740 ТГц, высота 300, шаг 4"},
        {"a failed run leaves the picture", "1e400", 0, 0, Control::Command6, 0,
         "плоскость экрана: белый свет, 450–740 ТГц, высота 300, шаг 4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        controls.text1 = row.text1;
        controls.check1 = row.check1;
        controls.sliderL = row.sliderL;
        if (row.control == Control::SliderY) controls.sliderY = row.value;
        if (row.control == Control::Slider1) controls.slider1 = row.value;
        events.handle(row.control, row.value);
        EXPECT_EQ(screen(), row.said);
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(runEnded(d->onPic2),
              "Расчёт окончен, плоскость экрана: белый свет, 450–740 ТГц, высота 300, шаг 4.");
    EXPECT_EQ(runFailed(reported[0]), "Ошибка: " + reported[0]);
}

// A stop that reaches the painter leaves the plane with its frame alone, and says so.
TEST_F(Described, StoppedPaintingLeavesTheFrame) {
    ASSERT_EQ(events.handle(Control::Command1), Outcome::Completed);
    ASSERT_EQ(events.handle(Control::Command6), Outcome::Completed);
    S.STP = 1;
    ASSERT_EQ(events.handle(Control::SliderY, 70), Outcome::Completed);
    EXPECT_EQ(screen(), "плоскость экрана: пусто, рисование остановлено");
}

TEST(SourcePlane, CountsTheSourcesInRussian) {
    struct Row {
        int sources;
        const char* said;
    };
    const Row rows[] = {
        {0, "плоскость источников: нет источников"}, {1, "плоскость источников: 1 источник"},
        {2, "плоскость источников: 2 источника"},    {4, "плоскость источников: 4 источника"},
        {5, "плоскость источников: 5 источников"},   {11, "плоскость источников: 11 источников"},
        {12, "плоскость источников: 12 источников"}, {21, "плоскость источников: 21 источник"},
        {22, "плоскость источников: 22 источника"},  {30, "плоскость источников: 30 источников"},
        {60, "плоскость источников: 60 источников"},
    };
    State S;
    EXPECT_EQ(describeSourcePlane(S), "плоскость источников: пусто");
    S.XC = 30;  // as «Установка» leaves it
    for (const Row& row : rows) {
        S.KIST = static_cast<std::int16_t>(row.sources);
        EXPECT_EQ(describeSourcePlane(S), row.said);
    }
}

}  // namespace
}  // namespace diffraction
