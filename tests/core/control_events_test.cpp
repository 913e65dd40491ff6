#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control_events.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct Events : ::testing::Test, SceneFixture {
    ControlEvents events{*d, controls};
    std::vector<std::string> reported;
    void SetUp() override {
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        events.report = [this](const std::string& m) { reported.push_back(m); };
    }
};

// The boxes beside the sliders show the sliders' values, from the start on.
TEST_F(Events, ReadoutsShowTheirSliders) {
    struct Row {
        const char* shows;
        Control control;
        int value;
        const char* brightness;
        const char* step;
    };
    const Row rows[] = {
        {"the design values at load", Control::Form, 0, "50", "1"},
        {"a brighter picture", Control::SliderY, 70, "70", "1"},
        {"no brightness at all", Control::SliderY, 0, "0", "1"},
        {"a coarser step", Control::Slider1, 4, "0", "4"},
        {"the coarsest step", Control::Slider1, 10, "0", "10"},
    };
    ASSERT_EQ(events.handle(Control::Command1), Outcome::Completed);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        if (row.control == Control::SliderY) controls.sliderY = row.value;
        if (row.control == Control::Slider1) controls.slider1 = row.value;
        EXPECT_EQ(events.handle(row.control, row.value), Outcome::Completed);
        EXPECT_EQ(controls.label4, row.brightness);
        EXPECT_EQ(controls.label8, row.step);
    }
    EXPECT_TRUE(reported.empty());
}

// Which operation each event starts, told apart by what only that operation writes.
TEST_F(Events, EachControlStartsItsOperation) {
    ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
    EXPECT_NE(S.RAD(300, 2), 0) << "LOAD_RAD read the table";

    ASSERT_EQ(events.handle(Control::Command1), Outcome::Completed);
    EXPECT_FALSE(controls.command1Enabled);
    EXPECT_GT(S.KIST, 0);

    controls.text1 = "50";
    ASSERT_EQ(events.handle(Control::Command5), Outcome::Completed);
    EXPECT_EQ(S.T, 0.5) << "CALC_FIELD read the frequency";
    EXPECT_EQ(controls.progressMax, 100) << "only START_RUN sets the progress bar";

    S.STP = 0;
    ASSERT_EQ(events.handle(Control::Command4), Outcome::Completed);
    EXPECT_EQ(S.STP, 0) << "a «Стоп» with nothing running is not remembered";

    controls.slider1 = 5;
    ASSERT_EQ(events.handle(Control::Slider1, 5), Outcome::Completed);
    EXPECT_EQ(S.HS, 5);
    EXPECT_EQ(S.STP, 0) << "the run's computation clears the stop flag";

    // The brightness only repaints: the intensities and the mean stay as they are.
    const float mean = S.TOTAL_MS;
    controls.text1 = "90";
    const auto before = d->Pic2.pixels();
    controls.sliderY = 90;
    ASSERT_EQ(events.handle(Control::SliderY, 90), Outcome::Completed);
    EXPECT_EQ(S.TOTAL_MS, mean);
    EXPECT_NE(d->Pic2.pixels(), before);

    ASSERT_EQ(events.handle(Control::SliderL, 50), Outcome::Completed);
    EXPECT_EQ(S.T, 0.9) << "the height starts a run at the typed frequency";
    EXPECT_TRUE(reported.empty());
}

// An error ends its handler and is reported once; the next handler runs as usual. A closed window
// unwinds the run without a report.
TEST_F(Events, TheBoundaryReportsErrorsAndPassesAClosedWindow) {
    ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
    ASSERT_EQ(events.handle(Control::Command1), Outcome::Completed);
    EXPECT_EQ(events.handle(Control::Slider1, 0), Outcome::Failed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("шаг рисования 0"), std::string::npos) << reported[0];
    EXPECT_EQ(events.handle(Control::Command6), Outcome::Completed);

    controls.check1 = 1;
    controls.onDoEvents = [] { throw RunAbandoned{}; };
    EXPECT_EQ(events.handle(Control::Command6), Outcome::Abandoned);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(events.handlersRunning(), 0);
}

// Handlers at an event point run nested inside the run's handler, and what they read is settled.
TEST_F(Events, NestedHandlersSeeTheirOwnCountAndASettledState) {
    ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
    ASSERT_EQ(events.handle(Control::Command1), Outcome::Completed);
    controls.check1 = 1;
    controls.slider1 = 10;
    ASSERT_EQ(events.handle(Control::Slider1, 10), Outcome::Completed);
    int deepest = 0, nested = 0;
    float lastColour = -1;
    controls.onDoEvents = [&] {
        deepest = std::max(deepest, events.handlersRunning());
        if (++nested == 3) {
            lastColour = S.COL(100, 100, 1);
            events.handle(Control::Command4);
        }
    };
    ASSERT_EQ(events.handle(Control::Command6), Outcome::Completed);
    EXPECT_EQ(deepest, 1) << "the run's own handler is on the stack at its event points";
    EXPECT_GT(lastColour, 0) << "the colour sums of the steps so far were in COL";
    EXPECT_EQ(S.STP, 0) << "the stop was cleared by the next step's computation";
}

// Plays the events a user makes, each a word and an optional value: a click (Command1,
// Command6, Command4), a slider moved (Slider1 4), the box ticked or cleared (Check1 1), a
// frequency typed (Text1 90); the controls change as the window's widgets would first.
struct Program : SceneFixture {
    ControlEvents events{*d, controls};
    std::vector<std::string> reported;
    explicit Program(bool setUp = true) {
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        events.report = [this](const std::string& m) { reported.push_back(m); };
        play({"Form"});
        if (setUp) play({"Command1"});
    }
    // Plays the steps; each must complete, unless `failures` lets them fail.
    void play(const std::vector<std::string>& steps, bool failures = false) {
        for (const std::string& step : steps) {
            const std::string name = step.substr(0, step.find(' '));
            const std::string value = step.size() > name.size() ? step.substr(name.size() + 1) : "";
            const int number = value.empty() || name == "Text1" ? 0 : std::stoi(value);
            const Control control = name == "Form"       ? Control::Form
                                    : name == "Command1" ? Control::Command1
                                    : name == "Command6" ? Control::Command6
                                    : name == "Command4" ? Control::Command4
                                    : name == "Slider1"  ? Control::Slider1
                                    : name == "SliderY"  ? Control::SliderY
                                    : name == "SliderL"  ? Control::SliderL
                                    : name == "Check1"   ? Control::Check1
                                                         : Control::Text1;
            if (name == "Slider1") controls.slider1 = number;
            if (name == "SliderY") controls.sliderY = number;
            if (name == "SliderL") controls.sliderL = number;
            if (name == "Check1") controls.check1 = number;
            if (name == "Text1") controls.text1 = value;
            const Outcome outcome = events.handle(control, number);
            if (!failures) {
                ASSERT_EQ(outcome, Outcome::Completed) << step;
            }
        }
    }
};

// Sequences that once left a wrong picture, each beside the same sequence without the step that
// set the trap: the screen plane ends the same.
TEST(Traps, NoneLeavesAWrongPicture) {
    struct Row {
        const char* trap;
        std::vector<std::string> with, without;
    };
    const Row rows[] = {
        {"a «Стоп» with nothing running, then the brightness",
         {"Command6", "Command4", "SliderY 70"},
         {"Command6", "SliderY 70"}},
        {"a «Стоп» before any run, then a run and the brightness",
         {"Command4", "Command6", "SliderY 30"},
         {"Command6", "SliderY 30"}},
        {"the box ticked after a monochrome run, then the brightness",
         {"Command6", "Check1 1", "SliderY 70"},
         {"Command6", "SliderY 70"}},
        {"the box cleared after a white-light run, then the brightness",
         {"Slider1 10", "Check1 1", "Command6", "Check1 0", "SliderY 70"},
         {"Slider1 10", "Check1 1", "Command6", "SliderY 70"}},
        {"the box ticked and cleared again, then the brightness",
         {"Command6", "Check1 1", "Check1 0", "SliderY 20"},
         {"Command6", "SliderY 20"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trap);
        std::vector<Colour> pictures[2];
        for (int i = 0; i < 2; ++i) {
            Program program;
            program.play(i == 0 ? row.with : row.without);
            pictures[i] = program.d->Pic2.pixels();
            EXPECT_TRUE(program.reported.empty());
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

// A «Стоп» while a run is in progress (at a white-light run's event point) acts as before: at the
// last step it reaches the colour painter, which leaves the pattern square grey.
TEST(Traps, AStopDuringARunStillStopsThePainter) {
    Program p;
    p.play({"Slider1 10", "Check1 1"});
    p.controls.onDoEvents = [&] {
        if (p.S.F == 740) p.events.handle(Control::Command4);
    };
    p.play({"Command6"});
    EXPECT_EQ(p.S.STP, 1);
    EXPECT_EQ(p.d->Pic2.Point(130, 130), RGB(128, 128, 128));
}

// The readout after each sequence of events, on a program that has loaded its table; «N» stands
// for the number of sources setup placed.
TEST(Readout, SaysTheNextRunsNumbers) {
    struct Row {
        const char* shows;
        std::vector<std::string> steps;
        const char* readout;
    };
    const Row rows[] = {
        {"before «Установка»", {}, "500 ТГц · λ ≈ 600 нм\nвысота 250\nсначала «Установка»"},
        {"after «Установка», nothing computed",
         {"Command1"},
         "500 ТГц · λ ≈ 600 нм\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"100 computed",
         {"Command1", "Command6"},
         "500 ТГц · λ ≈ 600 нм\nвысота 250 · источников N"},
        {"90 computed: red",
         {"Command1", "Text1 90", "Command6"},
         "450 ТГц · λ ≈ 666 нм\nвысота 250 · источников N"},
        {"148 computed: violet",
         {"Command1", "Text1 148", "Command6"},
         "740 ТГц · λ ≈ 405 нм\nвысота 250 · источников N"},
        {"a decimal comma",
         {"Command1", "Text1 1,5", "Command6"},
         "7,5 ТГц · λ ≈ 39972 нм\nвысота 250 · источников N"},
        {"an empty field",
         {"Command1", "Text1 ", "Command6"},
         "частота 0 — введите число\nвысота 250 · источников N"},
        {"a negative number",
         {"Command1", "Text1 -5", "Command6"},
         "частота 0 — введите число\nвысота 250 · источников N"},
        {"letters",
         {"Command1", "Text1 abc"},
         "частота 0 — введите число\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"a number beyond the computation, which fails",
         {"Command1", "Command6", "Text1 1e400", "Command6"},
         "частота слишком велика\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"a number the wave number cannot hold",
         {"Command1", "Text1 1e308"},
         "частота слишком велика\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"white light computed",
         {"Command1", "Slider1 10", "Check1 1", "Command6"},
         "белый свет, 450–740 ТГц\nвысота 250 · источников N"},
        {"the box ticked, not computed",
         {"Command1", "Command6", "Check1 1"},
         "белый свет, 450–740 ТГц\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"the box cleared after white light: the run left 148 in the field",
         {"Command1", "Slider1 10", "Check1 1", "Command6", "Check1 0"},
         "740 ТГц · λ ≈ 405 нм\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"a height change computes at once",
         {"Command1", "Command6", "SliderL 100"},
         "500 ТГц · λ ≈ 600 нм\nвысота 200 · источников N"},
        {"a typed frequency, not computed",
         {"Command1", "Command6", "Text1 90"},
         "450 ТГц · λ ≈ 666 нм\nвысота 250 · источников N\n— нажмите «Старт»"},
        {"typed back to the computed number, written otherwise",
         {"Command1", "Command6", "Text1 90", "Text1 100,0"},
         "500 ТГц · λ ≈ 600 нм\nвысота 250 · источников N"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        Program p(false);
        p.play(row.steps, true);
        std::string want = row.readout;
        if (const auto n = want.find('N'); n != want.npos)
            want.replace(n, 1, std::to_string(p.S.KIST));
        EXPECT_EQ(p.controls.readout, want);
    }
}

// Показ's line: the readout's lines joined evenly, the call to press «Старт» going on as a
// sentence.
TEST(Readout, OneLineForShow) {
    const struct {
        const char* lines;
        const char* line;
    } rows[] = {
        {"500 ТГц · λ ≈ 600 нм\nвысота 250 · источников 30",
         "500 ТГц · λ ≈ 600 нм · высота 250 · источников 30"},
        {"белый свет, 450–740 ТГц\nвысота 250 · источников 30\n— нажмите «Старт»",
         "белый свет, 450–740 ТГц · высота 250 · источников 30 — нажмите «Старт»"},
        {"частота 0 — введите число\nвысота 250\nсначала «Установка»",
         "частота 0 — введите число · высота 250 · сначала «Установка»"},
        {"a\n\nb\n", "a · b"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(readoutLine(row.lines), row.line) << row.lines;
}

// During a run the readout counts the run's picture as the one on the screen: a handler nested
// in it shows no «Старт» to press, unless it changed what the run computes.
TEST(Readout, ARunInProgressNeedsNoStart) {
    Program p;
    p.play({"Slider1 10", "Check1 1", "Command6", "Check1 0", "Command6", "Check1 1"});
    std::vector<std::string> seen;
    p.controls.onDoEvents = [&] {
        if (p.S.F == 600) {
            p.controls.sliderY = 60;
            p.events.handle(Control::SliderY, 60);
            seen.push_back(p.controls.readout);
            p.controls.text1 = "90";  // the run writes the field again at its next step
            p.controls.check1 = 0;
            p.events.handle(Control::Check1);
            seen.push_back(p.controls.readout);
            p.controls.check1 = 1;
        }
    };
    p.play({"Command6"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0],
              "белый свет, 450–740 ТГц\nвысота 250 · источников " + std::to_string(p.S.KIST));
    EXPECT_NE(seen[1].find("— нажмите «Старт»"), std::string::npos) << seen[1];
    EXPECT_EQ(p.controls.readout.find("нажмите"), std::string::npos) << p.controls.readout;
}

// A painting stopped by «Стоп» leaves no picture: the readout asks for «Старт» again.
TEST(Readout, AStoppedPaintingAsksForStart) {
    Program p;
    p.play({"Slider1 10", "Check1 1"});
    p.controls.onDoEvents = [&] {
        if (p.S.F == 740) p.events.handle(Control::Command4);
    };
    p.play({"Command6"});
    EXPECT_NE(p.controls.readout.find("— нажмите «Старт»"), std::string::npos)
        << p.controls.readout;
}

}  // namespace
}  // namespace diffraction
