#include "web/page.h"

#include <cstdio>

#include "core/experiment.h"
#include "core/readout.h"
#include "web/browser.h"

namespace diffraction::web {

namespace {

// For the timing report: milliseconds spent returning to the browser (and in the handlers run
// nested there) during a handler, and the longest time it kept the browser waiting (a return or
// an await of the workers gives the browser its turns).
double browserTime = 0, longestAway = 0;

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
    setElementText("Pic1Keys", sourcePlaneKeys());
    events_.report = [this](const std::string& message) {
        failure_ = message;
        std::fprintf(stderr, "дифракция: %s\n", message.c_str());
        showError(message);
    };
    std::string names;
    for (const diffraction::Preset& preset : presets()) names.append(preset.name).append("\n");
    setMenuEntries("Pic1Menu", names);
    showCursor();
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
        const double start = now();
        handle(e.control, e.value, e.text);
        const double end = now();
        if (sinceBrowserTurn() > longestAway) longestAway = sinceBrowserTurn();
        char line[200];
        std::snprintf(line, sizeof line,
                      "%s: %.1f мс, из них у браузера %.1f мс; без браузера подряд до %.1f мс",
                      name, end - start, browserTime, longestAway);
        reportTiming(line);
    }
    if (events_.handlersRunning() == 0) keepExperiment();
}

// A window's widget reports a change of its value only when the value changes, and a disabled
// button takes no click, even one the user made before it was disabled.
void Page::handle(int code, int value, const std::string& text) {
    const auto control = controlOfCode(code);
    if (!control) return handlePage(code, value);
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
        // The keyboard's cursor is the page's: a click moves it there, Space toggles under it.
        case Control::Pic1Click:
            cursor_.moveTo(value % 1000, value / 1000);
            showCursor();
            run(*control, value);
            break;
        case Control::Pic1Toggle:
            run(*control, pointValue(cursor_.at.x, cursor_.at.y));
            sayCursor();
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

void Page::handlePage(int code, int value) {
    switch (code) {
        case kPic1Key:
            cursor_.move(value % 100 - 50, value / 100 - 50);
            showCursor();
            sayCursor();
            break;
        case kCopyExperiment:
            if (const auto experiment = events_.experiment()) copyText(*experiment);
            break;
        case kSavePicture:
            if (const auto file = events_.picture(value == 1 ? Plane::Sources : Plane::Screen))
                download(file->name, file->png.data(), file->png.size());
            break;
    }
}

void Page::showCursor() {
    const CursorSquare square = cursorSquare(cursor_.at);
    web::showCursor(square.left, square.top, square.side);
}

// A screen reader hears where the cursor went and whether a source stands there.
void Page::sayCursor() { setElementText("Pic1Say", cursorWords(cursor_.at, sourcesOf(core_.S))); }

void Page::keepExperiment() {
    if (core_.S.XC == 0) return;  // before setup the address opens the program as it starts
    std::string text;
    try {
        text = formatExperiment(experimentOf(core_.S, *this));
    } catch (const std::exception&) {
        return;  // a frequency out of range: the next run reports it
    }
    if (text != fragment_) setFragment(fragment_ = text);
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
void Page::setReadout(const std::string& text) {
    readout_ = text;
    showReadout();
}
// The readout's lines, and the line about the source plane below them when there is one.
void Page::showReadout() {
    const std::string lines = status_.empty() ? readout_ : readout_ + "\n" + status_;
    // Показ's line first, the page lays Показ out again when the readout changes; the numbers
    // alone: a status line, about an edit in the window, would shrink them on the screen.
    setElementText("ShowReadout", readoutLine(readout_));
    setElementText("Readout", lines);
}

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
void Page::showStatus(const std::string& message) {
    status_ = message;
    showReadout();
}

// The browser takes input and paints only while the page's script is not running, and a return
// to it costs a turn of its event loop besides the unwinding and rewinding of the stack: so it
// is given a turn once the gap has passed since its last, and input waits at most one gap, as
// in a window that processes its events at every event point. What came meanwhile (while the
// workers computed, for one) is processed at every event point.
void Page::DoEvents() {
    const double start = now();
    const double away = sinceBrowserTurn();
    if (away > longestAway) longestAway = away;
    if (away >= 1000 * core_.shortestGap) yieldToBrowser();
    processEvents();
    browserTime += now() - start;
}

}  // namespace diffraction::web
