#include "web/page.h"

#include <cstdio>

#include "web/browser.h"

namespace diffraction::web {

namespace {

// For the timing report: milliseconds spent in the browser (and in the handlers run nested
// there) during a handler, when the handler last came back from the browser, and the longest
// time it kept the browser waiting.
double browserTime = 0, lastReturn = 0, longestAway = 0;

}  // namespace

Page::Page() {
    // One thread computes a block of white-light steps ahead: let a block keep the browser
    // waiting up to 100 ms, the delay a user does not notice. At the window's 25 ms the blocks
    // are so short that starting them takes most of a run (with two-wide kernels in Chromium:
    // 740 ms a run at step 1, against 250 ms so).
    core_.shortestGap = 0.1;
    core_.blockRunner = &workers_;
    core_.Pic1.onRefresh = [this] { showPicture("Pic1", core_.Pic1.pixels().data()); };
    core_.Pic2.onRefresh = [this] { showPicture("Pic2", core_.Pic2.pixels().data()); };
    core_.Pic1.Refresh();
    core_.Pic2.Refresh();
    events_.report = [this](const std::string& message) {
        failure_ = message;
        std::fprintf(stderr, "дифракция: %s\n", message.c_str());
        showError(message);
    };
}

bool Page::loadTable() { return events_.handle(diffraction::Control::Form) == Outcome::Completed; }

void Page::processEvents() {
    for (Event e = takeEvent(); e.control != kNoInput; e = takeEvent()) {
        const auto control = controlOfCode(e.control);
        const char* name = control ? nameOf(*control).caption : "";
        if (events_.handlersRunning() > 0 || !*name || !timing()) {
            handle(e.control, e.value, e.text);
            continue;
        }
        browserTime = longestAway = 0;
        const double start = lastReturn = now();
        handle(e.control, e.value, e.text);
        const double end = now();
        if (end - lastReturn > longestAway) longestAway = end - lastReturn;
        char line[200];
        std::snprintf(line, sizeof line,
                      "%s: %.1f мс, из них у браузера %.1f мс; без браузера подряд до %.1f мс",
                      name, end - start, browserTime, longestAway);
        reportTiming(line);
    }
}

// A window's widget reports a change of its value only when the value changes, and a disabled
// button takes no click, even one the user made before it was disabled.
void Page::handle(int code, int value, const std::string& text) {
    const auto control = controlOfCode(code);
    if (!control) return;
    const auto changed = [value](int& held) {
        if (held == value) return false;
        held = value;
        return true;
    };
    switch (*control) {
        case Control::Command1:
            if (command1Enabled_) run(*control);
            break;
        case Control::Slider1:
            if (changed(slider1_)) run(*control, value);
            break;
        case Control::SliderY:
            if (changed(sliderY_)) run(*control, value);
            break;
        case Control::SliderL:
            if (changed(sliderL_)) run(*control, value);
            break;
        case Control::Check1:
            check1_ = value;
            run(*control);
            break;
        case Control::Text1:
            text1_ = text;
            run(*control);
            break;
        default:
            run(*control, value, text);
    }
}

void Page::run(diffraction::Control control, int value, const std::string& text) {
    const int runs = core_.runsEnded();
    const Outcome outcome = events_.handle(control, value, text);
    setElementText("Pic1Description", describeSourcePlane(core_.S));
    setElementText("Pic2Description", describeScreenPlane(core_.onPic2));
    // Once the outermost handler has ended: nested ones end inside a run that goes on.
    if (events_.handlersRunning() > 0) return;
    if (outcome == Outcome::Failed)
        setElementText("RunStatus", runFailed(failure_));
    else if (core_.runsEnded() != runs)
        setElementText("RunStatus", runEnded(core_.onPic2));
}

void Page::setText1(const std::string& text) {
    text1_ = text;
    setElementText("Text1", text);
}

void Page::setCommand1Enabled(bool enabled) {
    command1Enabled_ = enabled;
    setElementEnabled("Command1", enabled);
}

void Page::setProgressBar1Max(float maximum) {
    progressMax_ = maximum;
    setProgress(progressMax_, -1);
}

void Page::setProgressBar1Value(float value) { setProgress(progressMax_, value); }

void Page::setLabel4(const std::string& caption) { setElementText("Label4", caption); }
void Page::setLabel8(const std::string& caption) { setElementText("Label8", caption); }
void Page::setReadout(const std::string& text) { setElementText("Readout", text); }

void Page::setSlider1(int value) {
    slider1_ = value;
    setElementText("Slider1", std::to_string(value));
}
void Page::setSliderY(int value) {
    sliderY_ = value;
    setElementText("SliderY", std::to_string(value));
}
void Page::setSliderL(int value) {
    sliderL_ = value;
    setElementText("SliderL", std::to_string(value));
}
void Page::setCheck1(int value) {
    check1_ = value;
    setElementChecked("Check1", value != 0);
}
void Page::showStatus(const std::string& message) { setElementText("Status", message); }

void Page::DoEvents() {
    const double start = now();
    if (start - lastReturn > longestAway) longestAway = start - lastReturn;
    yieldToBrowser();
    lastReturn = now();
    processEvents();
    browserTime += now() - start;
}

}  // namespace diffraction::web
