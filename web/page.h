// The page: the window's controls in a browser. The controls hold the values that the events
// processed so far have left, as a window's widgets do: a change the browser has seen but this
// side has not yet processed is not visible to the operations.
#pragma once

#include <string>

#include "core/control_events.h"
#include "core/controls.h"
#include "core/diffraction.h"
#include "core/source_plane.h"
#include "web/workers.h"

namespace diffraction::web {

class Page : public Controls {
public:
    Page();

    // Reads the spectral table; false when that failed and the failure has been reported.
    bool loadTable();
    // Runs the handlers of the events that wait in the page, in the order they came.
    void processEvents();

    Diffraction& core() { return core_; }

    int Slider1() const override { return slider1_; }
    int SliderY() const override { return sliderY_; }
    int SliderL() const override { return sliderL_; }
    std::string Text1() const override { return text1_; }
    void setText1(const std::string& text) override;
    int Check1() const override { return check1_; }
    void setCommand1Enabled(bool enabled) override;
    void setProgressBar1Max(float maximum) override;
    void setProgressBar1Value(float value) override;
    void setLabel4(const std::string& caption) override;
    void setLabel8(const std::string& caption) override;
    void setReadout(const std::string& text) override;
    void setSlider1(int value) override;
    void setSliderY(int value) override;
    void setSliderL(int value) override;
    void setCheck1(int value) override;
    void showStatus(const std::string& message) override;
    // Returns to the browser, which takes its input and paints, then processes what came.
    void DoEvents() override;

private:
    void handle(int code, int value, const std::string& text);
    // The handler of the control's event, then what a screen reader is told: the pictures'
    // descriptions, and how the run ended (the live region RunStatus).
    void run(diffraction::Control control, int value = 0, const std::string& text = {});
    // The page's own inputs: the source plane's cursor, the menus' entries that hand back a text
    // or a file.
    void handlePage(int code, int value);
    void showCursor();
    void sayCursor();
    // The address's fragment after the handlers: the experiment of the settings now, once the
    // sources are set up.
    void keepExperiment();

    Diffraction core_{*this};
    // An error is reported in the page's modal box, which the handler's caller waits for, as
    // under a window's message box.
    ControlEvents events_{core_, *this};
    Workers workers_;
    int slider1_ = 1, sliderY_ = 50, sliderL_ = 50, check1_ = 0;
    std::string text1_ = "100";
    std::string failure_;  // the message of the last error reported
    bool command1Enabled_ = true;
    SourceCursor cursor_;
    std::string fragment_;
    std::string readout_, status_;
    void showReadout();
    float progressMax_ = 100;
};

}  // namespace diffraction::web
