// What each control of the window does, written once for every front end: the event of each
// control, the operation it starts, and the one boundary around every handler. A front end (the
// Qt window, the page, the reference tool) only turns its widgets' events into handle() calls.
#pragma once

#include <functional>
#include <string>

#include "core/controls.h"
#include "core/diffraction.h"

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
    Check1,    // the box ticked or cleared: the readout
    Text1,     // the frequency edited: the readout
};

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
    Outcome handle(Control control, int value = 0);

    std::function<void(const std::string& message)> report;

    // Handlers on the stack now: more than one while handlers run nested inside an event point.
    int handlersRunning() const { return running_; }

private:
    void run(Control control, int value);
    // The boxes beside the brightness and the step sliders show their values.
    void showBrightness(int value);
    void showStep(int step);

    Diffraction& D;
    Controls& C;
    int running_ = 0;
};

}  // namespace diffraction
