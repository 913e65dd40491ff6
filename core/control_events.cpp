#include "core/control_events.h"

#include <exception>

#include "core/field_settings.h"

namespace diffraction {

Outcome ControlEvents::handle(Control control, int value) {
    ++running_;
    struct Leave {
        int& count;
        ~Leave() { --count; }
    } leave{running_};
    try {
        D.settle();
        run(control, value);
        return Outcome::Completed;
    } catch (const RunAbandoned&) {
        return Outcome::Abandoned;
    } catch (const std::exception& e) {  // diffraction::Error, and anything else the runs raise
        if (report) report(e.what());
        return Outcome::Failed;
    }
}

void ControlEvents::run(Control control, int value) {
    switch (control) {
        case Control::Form:
            showBrightness(C.SliderY());
            showStep(C.Slider1());
            D.LOAD_RAD();
            break;
        case Control::Command1:
            D.SETUP_SCENE();
            break;
        case Control::Command6:
            D.START_RUN();
            break;
        case Control::Command5:
            D.CALC_FIELD();
            break;
        case Control::Command4:
            D.S.STP = 1;
            break;
        case Control::Slider1:
            D.S.HS = drawingStep(value);
            showStep(D.S.HS);
            D.START_RUN();
            break;
        case Control::SliderY:
            showBrightness(value);
            C.Check1() == 0 ? D.PAINT_MURV() : D.PAINT_COLMURV();
            break;
        case Control::SliderL:
            D.START_RUN();
            break;
        case Control::Check1:
        case Control::Text1:
            break;
    }
}

void ControlEvents::showBrightness(int value) { C.setLabel4(std::to_string(value)); }
void ControlEvents::showStep(int step) { C.setLabel8(std::to_string(step)); }

}  // namespace diffraction
