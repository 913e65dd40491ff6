#include <gtest/gtest.h>

#include <string>

#include "core/experiment.h"
#include "support/fake_controls.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

TEST(ExperimentText, RoundTrips) {
    Experiment e;
    e.frequency = "99.5";
    e.height = 100;
    e.step = 10;
    e.brightness = 0;
    e.white = 1;
    e.sources = {{20, 20}, {100, 100}, {180, 180}};
    const std::string text = formatExperiment(e);
    EXPECT_EQ(text, "v1_f=99.5_h=100_st=10_b=0_w=1_s=20.20,100.100,180.180");
    const Experiment back = parseExperiment(text);
    EXPECT_EQ(back.frequency, e.frequency);
    EXPECT_EQ(back.height, e.height);
    EXPECT_EQ(back.step, e.step);
    EXPECT_EQ(back.brightness, e.brightness);
    EXPECT_EQ(back.white, e.white);
    EXPECT_EQ(back.sources, e.sources);
    EXPECT_EQ(formatExperiment(Experiment{}), "v1_f=100_h=250_st=1_b=50_w=0_s=");
}

TEST(ExperimentText, ReadsWhatAHandWrites) {
    const Experiment e = parseExperiment("v1_s=110.100,90.100_w=1");
    EXPECT_EQ(e.sources, (SourceList{{90, 100}, {110, 100}})) << "in IST's order";
    EXPECT_EQ(e.white, 1);
    EXPECT_EQ(e.frequency, "100") << "left out: the design value";
    EXPECT_EQ(e.height, 250);
    EXPECT_EQ(parseExperiment("v1").sources.size(), 0u);
    EXPECT_EQ(parseExperiment("v1_f=-1.5e-3").frequency, "-1.5e-3");
}

// Each bad text raises with a message that names what is wrong.
TEST(ExperimentText, BadTextsSayWhatIsWrong) {
    std::string sixtyOne = "v1_s=";
    for (int k = 0; k < 61; ++k)
        sixtyOne.append(k ? "," : "").append(std::to_string(20 + 2 * k)).append(".100");
    const std::pair<std::string, const char*> rows[] = {
        {"", "пуст"},
        {"f=100", "не с версии v1"},
        {"v2_f=100", "не с версии v1, а с «v2»"},
        {"v1_f=100 ", "знак с кодом 20 на месте 9"},
        {"v1_f=1+2", "знак «+» на месте 7"},
        {"v1_s=100.100;", "знак «;»"},
        {"v1_f=\xD0\xB0", "знак с кодом D0"},
        {"v1_f=nan", "частота «nan»"},
        {"v1_f=inf", "частота «inf»"},
        {"v1_f=1e999", "частота «1e999» — нужно конечное число"},
        {"v1_f=", "частота «»"},
        {"v1_f=1.", "частота «1.»"},
        {"v1_h=99", "высота «99» — нужно целое число от 100 до 300"},
        {"v1_h=301", "высота «301»"},
        {"v1_h=-250", "высота «-250»"},
        {"v1_st=0", "шаг рисования «0»"},
        {"v1_st=99999999999", "шаг рисования «99999999999»"},
        {"v1_b=101", "яркость «101»"},
        {"v1_w=2", "белый цвет «2»"},
        {"v1_h=250_h=250", "«h» указано дважды"},
        {"v1_x=1", "неизвестная настройка «x»"},
        {"v1_f", "часть «f» — нужно имя=значение"},
        {"v1_s=100", "источник 1 «100» — нужно x.y"},
        {"v1_s=100.100,", "источник 2 «» — нужно x.y"},
        {"v1_s=100.100.100", "источник 1 «100.100.100» — нужно x.y"},
        {"v1_s=101.100", "источник 1 «101.100» не на сетке"},
        {"v1_s=18.100", "не на сетке"},
        {"v1_s=100.182", "не на сетке"},
        {"v1_s=100.100,90.90,100.100", "источник 3 «100.100» стоит там же"},
        {sixtyOne, "источников больше 60"},
        {"v1_" + std::string(3000, 'a'), "длиннее 2000 знаков"},
    };
    for (const auto& [text, says] : rows) {
        SCOPED_TRACE(text.substr(0, 80));
        try {
            parseExperiment(text);
            ADD_FAILURE() << "read without an error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(says), std::string::npos) << message;
            EXPECT_LT(message.size(), 400u) << "a long text is shortened in the message";
        }
    }
}

TEST(ExperimentText, OfTheControlsAndTheSources) {
    SceneFixture p;
    p.d->SETUP_SCENE({{90, 100}, {110, 100}});
    p.controls.slider1 = 3;
    p.controls.sliderL = 0;
    p.controls.sliderY = 70;
    p.controls.check1 = 1;
    const std::pair<std::string, std::string> frequencies[] = {
        {"148", "148"},      {"99.5", "99.5"},
        {" 100", "100"},  // what the field's reader reads, when the text is not a plain number
        {"1,5", "1.5"},   //
        {"abc", "0"},     //
        {"1e+300", "1e300"},
    };
    for (const auto& [field, f] : frequencies) {
        SCOPED_TRACE(field);
        p.controls.text1 = field;
        EXPECT_EQ(formatExperiment(experimentOf(p.S, p.controls)),
                  "v1_f=" + f + "_h=300_st=3_b=70_w=1_s=90.100,110.100");
    }
    p.controls.text1 = "1e999";
    EXPECT_THROW(experimentOf(p.S, p.controls), Error);
}

}  // namespace
}  // namespace diffraction
