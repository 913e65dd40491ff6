// What each control of the window does, written once for every front end: the event of each
// control, the operation it starts, and the one boundary around every handler. A front end (the
// Qt window, the page, the reference tool) only turns its widgets' events into handle() calls.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/controls.h"
#include "core/diffraction.h"
#include "core/picture_file.h"
#include "core/readout.h"
#include "core/source_plane.h"

namespace diffraction {

// The controls that have an event, each with its one event: the window's load, a button's click,
// a slider's change of value, a change of the box or the field. Ticking Check1 and editing Text1
// start no operation (the operations read them when they need them): they only show in the
// readout. After every handler the readout shows the next run's settings. A control added here
// gets its row in kControlNames below.
enum class Control {
    Form,      // load: the readouts, then LOAD_RAD
    Command1,  // «Установка»: SETUP_SCENE
    Command6,  // «Старт»: START_RUN
    Command5,  // hidden «Старт»: CALC_FIELD
    Command4,  // «Стоп»: STP = 1 while a run is in progress
    Slider1,   // drawing step changed: HS, Label8, START_RUN
    SliderY,   // brightness changed: Label4, then the painter of the last run
    SliderL,   // height changed: START_RUN
    Check1,    // the box ticked or cleared: the readout
    Text1,     // the frequency edited: the readout
    // After setup, each edits the sources (PLACE_SOURCES), then START_RUN; before, nothing.
    Pic1Click,   // a click on the source plane: `value` its picture pixel, pointValue(px, py)
    Pic1Toggle,  // Space on the source plane: `value` the cursor's grid point, pointValue(x, y)
    // `value` the preset's index in presets(): PLACE_SOURCES (before setup, the setup with its
    // sources), then START_RUN.
    Preset,
    // An experiment text (handle's `text`) read; the controls set; the sources placed as a
    // preset places them, then START_RUN. A text that cannot be read changes nothing.
    Experiment,
};

// A point as one event value: (x, y), each 0..999.
constexpr int pointValue(int x, int y) { return y * 1000 + x; }

// Every control of the enum, in its order: the name that front ends and tables use for it (the
// window's objectName, the page's id and its scripts, given them at build time), and the
// caption a user knows it by ("" where it has none of its own).
struct ControlName {
    Control control;
    const char* name;
    const char* caption;
};
inline constexpr ControlName kControlNames[] = {
    {Control::Form, "Form", ""},
    {Control::Command1, "Command1", "Установка"},
    {Control::Command6, "Command6", "Старт"},
    {Control::Command5, "Command5", "Старт"},
    {Control::Command4, "Command4", "Стоп"},
    {Control::Slider1, "Slider1", "шаг рисования"},
    {Control::SliderY, "SliderY", "Яркость"},
    {Control::SliderL, "SliderL", "Высота"},
    {Control::Check1, "Check1", "белый цвет"},
    {Control::Text1, "Text1", "Частота излучения"},
    {Control::Pic1Click, "Pic1Click", ""},
    {Control::Pic1Toggle, "Pic1Toggle", ""},
    {Control::Preset, "Preset", ""},
    {Control::Experiment, "Experiment", ""},
};
inline constexpr int kControlCount = sizeof kControlNames / sizeof kControlNames[0];
static_assert([] {
    for (int i = 0; i < kControlCount; ++i)
        if (static_cast<int>(kControlNames[i].control) != i) return false;
    return true;
}());

constexpr const ControlName& nameOf(Control control) {
    return kControlNames[static_cast<int>(control)];
}
// The control whose code (its place in the enum) is `code`, or nullopt.
constexpr std::optional<Control> controlOfCode(int code) {
    if (code < 0 || code >= kControlCount) return std::nullopt;
    return kControlNames[code].control;
}

// How a handler ended.
enum class Outcome {
    Completed,
    Failed,     // an error ended it and has been reported
    Abandoned,  // the window was closed while a run waited in it: the program ends
};

class ControlEvents {
public:
    ControlEvents(Diffraction& program, Controls& controls) : D(program), C(controls) {}

    // The handler of the control's event, `value` the slider's new value, inside the boundary:
    // brings the state up to date, runs the operation, and hands the message of any error to
    // `report`, which the handler's caller waits for (a modal box).
    Outcome handle(Control control, int value = 0, const std::string& text = {});
    Outcome handle(Control control, const std::string& text) { return handle(control, 0, text); }

    // The experiment text of the controls and the sources now, or nullopt when it cannot be
    // made (the frequency field's number out of range), its error reported.
    std::optional<std::string> experiment();
    // The plane's picture as a file, or nullopt with the error reported. The screen plane's
    // file carries the settings of the picture on it; with no computed picture there (before a
    // run, after a stopped painting), nullopt, and the status line says so.
    std::optional<PictureFile> picture(Plane plane);

    std::function<void(const std::string& message)> report;

    // Handlers on the stack now: more than one while handlers run nested inside an event point.
    int handlersRunning() const { return running_; }

private:
    void run(Control control, int value, const std::string& text);
    // START_RUN, and what it leaves on the screen: every run starts here.
    void startRun();
    void showReadout();
    // The sources replaced (after setup, or the setup with them), then a run.
    void place(const SourceList& sources);
    void toggle(std::optional<Point> at);
    void open(const std::string& text);
    template <class F>
    auto guarded(F f) -> std::optional<decltype(f())>;
    // The boxes beside the brightness and the step sliders show their values.
    void showBrightness(int value);
    void showStep(int step);

    Diffraction& D;
    Controls& C;
    int running_ = 0;
    // The painter the brightness repaints with: that of the last run (the box's before any).
    enum class Picture { None, Monochrome, Colour } computed_ = Picture::None;
    // The settings of the picture on the screen (none before a run and after a stopped
    // painting), and of the run that last filled the colour sums.
    std::optional<RunSettings> shown_, colourSums_;
    std::optional<RunSettings> inProgress_;  // of the innermost run in progress
};

}  // namespace diffraction
