// The control properties that the operations read and write. The window implements this; tests
// use a plain fake. Operations read a value each time they need it and never keep a copy.
#pragma once

#include <functional>
#include <string>

namespace diffraction {

class Controls {
public:
    virtual ~Controls() = default;

    virtual int Slider1() const = 0;        // drawing step, 1..10
    virtual int SliderY() const = 0;        // brightness, 0..100
    virtual int SliderL() const = 0;        // height, 0..200
    virtual std::string Text1() const = 0;  // frequency text, UTF-8
    virtual void setText1(const std::string& text) = 0;
    virtual int Check1() const = 0;  // white light: 0 or 1
    virtual void setCommand1Enabled(bool enabled) = 0;
    virtual void setProgressBar1Max(float maximum) = 0;
    virtual void setProgressBar1Value(float value) = 0;
    virtual void setLabel4(const std::string& caption) = 0;  // beside the brightness slider
    virtual void setLabel8(const std::string& caption) = 0;  // beside the step slider
    // The readout below «Стоп»: lines parted by '\n' (core/readout.h).
    virtual void setReadout(const std::string& text) = 0;
    // Set when an experiment is opened: they start nothing, as a change by the user would.
    virtual void setSlider1(int value) = 0;
    virtual void setSliderY(int value) = 0;
    virtual void setSliderL(int value) = 0;
    virtual void setCheck1(int value) = 0;
    // A line for the user about the source plane (a 61st source refused); empty clears it.
    virtual void showStatus(const std::string& message) = 0;

    // Lets the window process its pending events and returns. Handlers that run here run nested
    // inside the caller, on the same state, and call beforeHandler first.
    virtual void DoEvents() = 0;

    // Set by the operations over these controls: brings the state up to date for a handler.
    std::function<void()> beforeHandler;
};

// Thrown out of DoEvents when the window has been closed while a run waits in it: the runs in
// progress unwind and the program ends. Not an Error: nothing went wrong.
class RunAbandoned {};

}  // namespace diffraction
