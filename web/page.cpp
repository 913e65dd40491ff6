#include "web/page.h"

#include <cstdio>
#include <exception>

#include "core/field_settings.h"
#include "web/browser.h"

namespace diffraction::web {

namespace {

// What a handler is called in the timing report.
const char* handlerName(int control) {
    switch (control) {
        case kCommand1:
            return "Установка";
        case kCommand6:
            return "Старт";
        case kSlider1:
            return "шаг рисования";
        case kSliderY:
            return "Яркость";
        case kSliderL:
            return "Высота";
        default:
            return nullptr;
    }
}

// For the timing report: milliseconds spent in the browser (and in the handlers run nested
// there) during a handler, when the handler last came back from the browser, and the longest
// time it kept the browser waiting.
double browserTime = 0, lastReturn = 0, longestAway = 0;
int depth = 0;  // handlers on the stack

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
}

bool Page::loadTable() {
    bool loaded = false;
    guarded([&] {
        core_.LOAD_RAD();
        loaded = true;
    });
    return loaded;
}

void Page::processEvents() {
    for (Event e = takeEvent(); e.control != kNone; e = takeEvent()) {
        const char* name = handlerName(e.control);
        if (depth > 0 || !name || !timing()) {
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
void Page::handle(int control, int value, const std::string& text) {
    const auto changed = [value](int& held) {
        if (held == value) return false;
        held = value;
        return true;
    };
    switch (control) {
        case kCommand1:
            if (command1Enabled_) guarded([this] { core_.SETUP_SCENE(); });
            break;
        case kCommand6:
            guarded([this] { core_.START_RUN(); });
            break;
        case kCommand4:
            guarded([this] { core_.S.STP = 1; });
            break;
        case kSlider1:
            if (changed(slider1_)) guarded([this] { stepChanged(slider1_); });
            break;
        case kSliderY:
            if (changed(sliderY_))
                guarded([this] { Check1() == 0 ? core_.PAINT_MURV() : core_.PAINT_COLMURV(); });
            break;
        case kSliderL:
            if (changed(sliderL_)) guarded([this] { core_.START_RUN(); });
            break;
        case kCheck1:
            check1_ = value;
            break;
        case kText1:
            text1_ = text;
            break;
    }
}

void Page::stepChanged(int value) {
    core_.S.HS = drawingStep(value);
    setLabel8(std::to_string(core_.S.HS));
    core_.START_RUN();
}

void Page::guarded(const std::function<void()>& operation) {
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    try {
        core_.settle();
        operation();
    } catch (const std::exception& e) {  // diffraction::Error, and anything else the runs raise
        std::fprintf(stderr, "дифракция: %s\n", e.what());
        showError(e.what());
    }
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

void Page::setLabel8(const std::string& caption) { setElementText("Label8", caption); }

void Page::DoEvents() {
    const double start = now();
    if (start - lastReturn > longestAway) longestAway = start - lastReturn;
    yieldToBrowser();
    lastReturn = now();
    processEvents();
    browserTime += now() - start;
}

}  // namespace diffraction::web
