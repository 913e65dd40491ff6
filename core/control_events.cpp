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
        showReadout();
        return Outcome::Completed;
    } catch (const RunAbandoned&) {
        return Outcome::Abandoned;
    } catch (const std::exception& e) {  // diffraction::Error, and anything else the runs raise
        showReadout();
        if (report) report(e.what());
        return Outcome::Failed;
    }
}

void ControlEvents::startRun() {
    const RunSettings settings = nextRun(C, D.S.KIST);
    const Picture kind = settings.whiteLight ? Picture::Colour : Picture::Monochrome;
    // A white-light run clears the colour sums and fills them anew; a run nested in it that
    // does the same leaves its sums to the outer run's painting.
    if (settings.whiteLight) colourSums_ = settings;
    computed_ = kind;
    D.START_RUN();
    computed_ = kind;
    // A painter stopped by «Стоп» leaves the pattern square empty.
    shown_ = D.S.STP == 1 ? std::nullopt : settings.whiteLight ? colourSums_ : settings;
}

void ControlEvents::showReadout() {
    try {
        // Setup alone sets the planes' frame offset XC.
        C.setReadout(readoutText(nextRun(C, D.S.KIST), D.S.XC != 0, shown_));
    } catch (const std::exception&) {  // the readout never fails a handler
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
            startRun();
            break;
        case Control::Command5:
            D.CALC_FIELD();
            break;
        case Control::Command4:
            // Only while a run is in progress, that is from the event point of a white-light
            // run, where this handler runs nested: a stop at rest would stop every later
            // brightness repaint after its first column.
            if (running_ > 1) D.S.STP = 1;
            break;
        case Control::Slider1:
            D.S.HS = drawingStep(value);
            showStep(D.S.HS);
            startRun();
            break;
        case Control::SliderY:
            showBrightness(value);
            // The picture last computed, whatever the box shows now; before any run the box's.
            if (computed_ == Picture::None ? C.Check1() == 0 : computed_ == Picture::Monochrome)
                D.PAINT_MURV();
            else
                D.PAINT_COLMURV();
            break;
        case Control::SliderL:
            startRun();
            break;
        case Control::Check1:
        case Control::Text1:
            break;
    }
}

void ControlEvents::showBrightness(int value) { C.setLabel4(std::to_string(value)); }
void ControlEvents::showStep(int step) { C.setLabel8(std::to_string(step)); }

}  // namespace diffraction
