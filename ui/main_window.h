// The program's one window: the controls, the two visible pictures, and the simulation behind them.
#pragma once

#include <string>

#include <QWidget>

#include "core/control_events.h"
#include "core/controls.h"
#include "core/diffraction.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace diffraction::ui {

class PictureWidget;

class MainWindow : public QWidget, public Controls {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the spectral table; false when that failed and the failure has been reported.
    bool loadTable();

    Diffraction& core() { return core_; }

    int Slider1() const override;
    int SliderY() const override;
    int SliderL() const override;
    std::string Text1() const override;
    void setText1(const std::string& text) override;
    int Check1() const override;
    void setCommand1Enabled(bool enabled) override;
    void setProgressBar1Max(float maximum) override;
    void setProgressBar1Value(float value) override;
    void setLabel4(const std::string& caption) override;
    void setLabel8(const std::string& caption) override;
    // Processes the pending events; throws RunAbandoned once the window has been closed during
    // a run, so every run on the stack unwinds to its handler.
    void DoEvents() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The control's handler; quits the application when a run has been abandoned. Returns
    // whether the handler completed.
    bool handle(Control control, int value = 0);

    Diffraction core_{*this};
    ControlEvents events_{core_, *this};
    QPushButton* command1_;
    QLineEdit* text1_;
    QSlider* slider1_;
    QSlider* sliderY_;
    QSlider* sliderL_;
    QLabel* label4_;
    QLabel* label8_;
    QCheckBox* check1_;
    QProgressBar* progressBar1_;
    PictureWidget* pic1_;
    PictureWidget* pic2_;

    bool abandoned_ = false;
    bool centred_ = false;
};

}  // namespace diffraction::ui
