// Controls without a window: plain values the tests set, and a hook for the event point.
#pragma once

#include <functional>
#include <string>

#include "core/controls.h"

namespace diffraction {

struct FakeControls : Controls {
    int slider1 = 1, sliderY = 50, sliderL = 50, check1 = 0;
    std::string text1 = "100";
    bool command1Enabled = true;
    float progressMax = 100, progressValue = 0;
    std::string label4, label8, status, readout;
    std::function<void()> onDoEvents;
    // Called at every event point, whether events wait or not, and with no handler's settling:
    // what a benchmark uses to time the gaps between event points.
    std::function<void()> onEventPoint;
    // Whether events wait at an event point; when not, DoEvents returns at once, as the window's
    // does with nothing to process (unset: they wait at every one).
    std::function<bool()> eventsWaiting;
    // What the field shows when the program writes a text into it: the text itself if unset.
    std::function<std::string(const std::string&)> textShown;
    int doEventsCalls = 0;

    int Slider1() const override { return slider1; }
    int SliderY() const override { return sliderY; }
    int SliderL() const override { return sliderL; }
    std::string Text1() const override { return text1; }
    void setText1(const std::string& t) override { text1 = textShown ? textShown(t) : t; }
    int Check1() const override { return check1; }
    void setCommand1Enabled(bool e) override { command1Enabled = e; }
    void setProgressBar1Max(float m) override { progressMax = m; }
    void setProgressBar1Value(float v) override { progressValue = v; }
    void setLabel4(const std::string& c) override { label4 = c; }
    void setLabel8(const std::string& c) override { label8 = c; }
    void setReadout(const std::string& t) override { readout = t; }
    void setSlider1(int v) override { slider1 = v; }
    void setSliderY(int v) override { sliderY = v; }
    void setSliderL(int v) override { sliderL = v; }
    void setCheck1(int v) override { check1 = v; }
    void showStatus(const std::string& m) override { status = m; }
    void DoEvents() override {
        ++doEventsCalls;
        if (onEventPoint) onEventPoint();
        if (!onDoEvents || (eventsWaiting && !eventsWaiting())) return;
        if (beforeHandler) beforeHandler();
        onDoEvents();
    }
};

}  // namespace diffraction
