// The program's one window: the controls, the two visible pictures, and the simulation behind them.
#pragma once

#include <functional>
#include <string>

#include <QMargins>
#include <QWidget>

#include "core/control_events.h"
#include "core/controls.h"
#include "core/diffraction.h"
#include "core/picture_file.h"
#include "ui/layout.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace diffraction::ui {

class PictureWidget;
class ShowWindow;
namespace accessibility {
class FocusRing;
}

class MainWindow : public QWidget, public Controls {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the spectral table; false when that failed and the failure has been reported.
    bool loadTable();

    Diffraction& core() { return core_; }

    // Opens an experiment text (as --experiment gives it): a text that cannot be read is
    // reported, and the window stays as it was.
    void openExperiment(const std::string& text);
    // «Копировать опыт»: the experiment text to the clipboard.
    void copyExperiment();
    // «Сохранить картинку…»: the plane's picture as PNG where the user chooses.
    void savePicture(Plane plane);
    // Asks where to save, suggesting a path; an empty answer saves nothing. The system's save
    // dialog unless a test replaces it.
    std::function<QString(const QString& suggested)> chooseSavePath;

    // The factor the window opens at, before it is shown: 1 to 4, but never more than fits the
    // screen with the window's frame; or the largest that fits.
    void setScale(double factor);
    void setFittingScale();
    // The factor the controls stand at now: the one asked for, or the one the window's size
    // gives once it is resized, maximised or in full screen.
    double scale() const { return factor_; }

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
    void setReadout(const std::string& text) override;
    void setSlider1(int value) override;
    void setSliderY(int value) override;
    void setSliderL(int value) override;
    void setCheck1(int value) override;
    void showStatus(const std::string& message) override;
    const QString& status() const { return status_; }
    // Processes the pending events; throws RunAbandoned once the window has been closed during
    // a run, so every run on the stack unwinds to its handler.
    void DoEvents() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The control's handler; quits the application when a run has been abandoned. Returns
    // whether the handler completed.
    bool handle(Control control, int value = 0, const std::string& text = {});
    // The source plane's editing, its menu and the screen plane's (ui/plane_menus.cpp).
    void setUpPlanes();
    // Показ and the help: their keys and buttons (ui/lesson.cpp).
    void setUpLesson();
    void lessonKey(int key);
    void showPictures();  // hands the planes' pictures to Показ while it is open
    void closeShow();

public:
    // Показ: the screen plane alone, or both planes, over the whole screen; F5, Shift+F5.
    void openShow(bool bothPlanes);
    ShowWindow* showWindow() const { return show_; }
    // The help window, «Справка — дифракция»: F1.
    void openHelp();
    QWidget* helpWindow() const { return help_; }

private:
    ShowWindow* show_ = nullptr;
    QWidget* help_ = nullptr;

    Diffraction core_{*this};
    ControlEvents events_{core_, *this};
    QPushButton* command1_;
    QPushButton* command6_;
    QLineEdit* text1_;
    QSlider* slider1_;
    QSlider* sliderY_;
    QSlider* sliderL_;
    QLabel* label4_;
    QLabel* label8_;
    QCheckBox* check1_;
    QProgressBar* progressBar1_;
    QLabel* readout_;
    QString readoutText_;
    void showReadout();
    QString showLine() const;  // the readout on one line, for Показ
    PictureWidget* pic1_;
    PictureWidget* pic2_;
    accessibility::FocusRing* focusRing_;
    std::string failure_;  // the message of the last error reported

    // The pictures' descriptions for a screen reader, from the pictures they show.
    void describePictures();
    // Tells a screen reader how a run ended, through the readout.
    void announce(const std::string& text);

    // Places every control at the current factor, the whole centred in the window.
    void applyLayout();
    // Picks the opening factor for the screen and the frame, and centres the window, frame
    // included, in the screen's available area.
    void placeOnScreen(QMargins frame);
    QMargins frameMargins() const;
    // Places the window again when its frame has become known or has changed.
    void refitToFrame();
    void toggleFullScreen();
    QString status_;
    bool abandoned_ = false;
    bool centred_ = false;
    double asked_ = 1;   // as given by setScale; placeOnScreen may lower it
    bool fit_ = false;   // setFittingScale
    double opened_ = 1;  // the factor the window opened at, kept while its size stays that of it
    double factor_ = 1;
    QMargins frame_;  // the frame the window was placed with, as far as it was known
    layout::ScaledStyle* style_;
};

}  // namespace diffraction::ui
