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
#include "core/source_plane.h"

namespace diffraction {

// The controls that have an event, each with its one event: the window's load, a button's click,
// a slider's change of value. Ticking Check1 and editing Text1 start nothing: the operations read
// them when they need them.
enum class Control {
    Form,      // load: the readouts, then LOAD_RAD
    Command1,  // «Установка»: SETUP_SCENE
    Command6,  // «Старт»: START_RUN
    Command5,  // hidden «Старт»: CALC_FIELD
    Command4,  // «Стоп»: STP = 1
    Slider1,   // drawing step changed: HS, Label8, START_RUN
    SliderY,   // brightness changed: Label4, then the painter that matches Check1
    SliderL,   // height changed: START_RUN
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
    // The plane's picture as a file, or nullopt with the error reported.
    std::optional<PictureFile> picture(Plane plane);

    std::function<void(const std::string& message)> report;

    // Handlers on the stack now: more than one while handlers run nested inside an event point.
    int handlersRunning() const { return running_; }

private:
    void run(Control control, int value, const std::string& text);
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
};

}  // namespace diffraction
