#include "core/control_events.h"

#include <exception>

#include "core/experiment.h"
#include "core/field_settings.h"
#include "state/checked.h"

namespace diffraction {

Outcome ControlEvents::handle(Control control, int value, const std::string& text) {
    ++running_;
    struct Leave {
        int& count;
        ~Leave() { --count; }
    } leave{running_};
    try {
        D.settle();
        run(control, value, text);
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
    C.showStatus("");  // what the line said of the last action is over
    const RunSettings settings = nextRun(C, D.S.KIST);
    const Picture kind = settings.whiteLight ? Picture::Colour : Picture::Monochrome;
    // A white-light run clears the colour sums and fills them anew; a run nested in it that
    // does the same leaves its sums to the outer run's painting.
    if (settings.whiteLight) colourSums_ = settings;
    computed_ = kind;
    // While it runs the readout counts its picture as the one on the screen.
    const std::optional<RunSettings> outer = inProgress_;
    inProgress_ = settings;
    struct Restore {
        std::optional<RunSettings>& held;
        std::optional<RunSettings> value;
        ~Restore() { held = value; }
    } restore{inProgress_, outer};
    D.START_RUN();
    computed_ = kind;
    // A painter stopped by «Стоп» leaves the pattern square empty.
    shown_ = D.S.STP == 1 ? std::nullopt : settings.whiteLight ? colourSums_ : settings;
}

void ControlEvents::showReadout() {
    try {
        // Setup alone sets the planes' frame offset XC.
        C.setReadout(
            readoutText(nextRun(C, D.S.KIST), D.S.XC != 0, inProgress_ ? inProgress_ : shown_));
    } catch (const std::exception&) {  // the readout never fails a handler
    }
}

void ControlEvents::run(Control control, int value, const std::string& text) {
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
        case Control::Pic1Click:
            toggle(clickedPoint(value % 1000, value / 1000, sourcesOf(D.S)));
            break;
        case Control::Pic1Toggle:
            toggle(Point{value % 1000, value / 1000});
            break;
        case Control::Preset: {
            if (value < 0 || value >= static_cast<int>(presets().size()))
                throw Error("нет заготовки номер " + std::to_string(value));
            const Preset& preset = presets()[static_cast<std::size_t>(value)];
            if (preset.random && D.S.XC == 0) {
                D.SETUP_SCENE();
                C.showStatus("");
                startRun();
            } else {
                place(preset.random ? D.randomSources() : preset.sources);
            }
            break;
        }
        case Control::Experiment:
            open(text);
            break;
    }
}

void ControlEvents::place(const SourceList& sources) {
    C.showStatus("");
    D.PLACE_SOURCES(sources);
    startRun();
}

void ControlEvents::toggle(std::optional<Point> at) {
    if (D.S.XC == 0 || !at) return;
    bool refused = false;
    const SourceList sources = toggled(sourcesOf(D.S), *at, &refused);
    if (refused) return C.showStatus(tooManySourcesMessage());
    place(sources);
}

void ControlEvents::open(const std::string& text) {
    const Experiment e = parseExperiment(text);  // raises before anything changes
    C.setSlider1(e.step);
    C.setSliderY(e.brightness);
    C.setSliderL(300 - e.height);
    C.setCheck1(e.white);
    C.setText1(e.frequency);
    showBrightness(e.brightness);
    showStep(e.step);
    place(e.sources);
}

template <class F>
auto ControlEvents::guarded(F f) -> std::optional<decltype(f())> {
    try {
        D.settle();
        return f();
    } catch (const std::exception& e) {
        if (report) report(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> ControlEvents::experiment() {
    return guarded([this] { return formatExperiment(experimentOf(D.S, C)); });
}

std::optional<PictureFile> ControlEvents::picture(Plane plane) {
    if (plane == Plane::Screen && !shown_) {
        C.showStatus(noPictureMessage());
        return std::nullopt;
    }
    return guarded([this, plane] {
        Experiment e = experimentOf(D.S, C);
        // The screen plane's file names the picture it holds: a frequency typed, or the box
        // changed, since its run is not in it. (The sliders and the sources compute at once.)
        if (plane == Plane::Screen) {
            e.white = shown_->whiteLight ? 1 : 0;
            if (!shown_->whiteLight && nextRun(C, D.S.KIST) != *shown_) {
                e.frequency = detail::describe(shown_->field);
                std::erase(e.frequency, '+');
            }
        }
        return pictureFile(plane, plane == Plane::Sources ? D.Pic1 : D.Pic2, e);
    });
}

void ControlEvents::showBrightness(int value) { C.setLabel4(std::to_string(value)); }
void ControlEvents::showStep(int step) { C.setLabel8(std::to_string(step)); }

}  // namespace diffraction
