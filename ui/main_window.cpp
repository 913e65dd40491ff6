#include "ui/main_window.h"

#include <limits>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "state/checked.h"
#include "ui/error_report.h"
#include "ui/picture_widget.h"

namespace diffraction::ui {

namespace {

// The layout is given in twips; 15 twips make one pixel.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

template <class W>
W* make(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = make<QLabel>(parent, name);
    l->setText(text);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(text);
    return b;
}

QSlider* slider(QWidget* parent, const char* name, Qt::Orientation orientation, int maximum,
                int value, int tick, int minimum = 0) {
    auto* s = make<QSlider>(parent, name);
    s->setOrientation(orientation);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setTickInterval(tick);
    s->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    s->setPageStep(5);
    s->setSingleStep(1);
    s->setTracking(true);
    return s;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("дифракция"));
    QFont small = font();
    small.setPixelSize(11);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);
    setFixedSize(7935 / 15, 9255 / 15);

    command1_ = button(this, "Command1", QStringLiteral("Установка"));
    place(command1_, 510, 450, 1335, 420);

    auto* frame1 = make<QGroupBox>(this, "Frame1");
    frame1->setTitle(QStringLiteral("Настройки"));
    place(frame1, 150, 1080, 2295, 3030);

    text1_ = make<QLineEdit>(frame1, "Text1");
    // The reader of the frequency takes a text of any length; a line edit cuts at 32,767
    // characters unless told otherwise, and 100,000 blanks before "90" would then read as 0.
    text1_->setMaxLength(std::numeric_limits<int>::max());
    text1_->setText(QStringLiteral("100"));
    place(text1_, 330, 525, 840, 285);
    auto* label1 = label(frame1, "Label1", QStringLiteral("Частота излучения"));
    label1->setWordWrap(true);
    place(label1, 1230, 405, 900, 465);
    sliderY_ = slider(frame1, "SliderY", Qt::Horizontal, 100, 50, 25);
    place(sliderY_, 210, 1695, 1680, 270);
    label4_ = label(frame1, "Label4", QString());
    label4_->setFrameShape(QFrame::Box);
    place(label4_, 255, 1275, 675, 315);
    place(label(frame1, "Label2", QStringLiteral("Яркость")), 1095, 1275, 735, 300);
    slider1_ = slider(frame1, "Slider1", Qt::Horizontal, 10, 1, 1, 1);
    place(slider1_, 435, 2565, 1155, 255);
    label8_ = label(frame1, "Label8", QString());
    label8_->setFrameShape(QFrame::Box);
    place(label8_, 330, 2160, 450, 330);
    place(label(frame1, "Label3", QStringLiteral("шаг рисования")), 900, 2190, 1170, 300);

    sliderL_ = slider(this, "SliderL", Qt::Vertical, 200, 50, 10);
    // As on a Windows trackbar, a vertical slider has its minimum at the top.
    sliderL_->setInvertedAppearance(true);
    sliderL_->setInvertedControls(true);
    place(sliderL_, 2970, 210, 630, 3585);
    place(label(this, "Label5", QStringLiteral("Высота")), 2970, 3795, 630, 285);

    auto* command6 = button(this, "Command6", QStringLiteral("Старт"));
    place(command6, 375, 4260, 1665, 375);
    check1_ = make<QCheckBox>(this, "Check1");
    check1_->setText(QStringLiteral("белый цвет"));
    place(check1_, 2145, 4350, 1395, 255);
    progressBar1_ = make<QProgressBar>(this, "ProgressBar1");
    progressBar1_->setOrientation(Qt::Horizontal);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    place(progressBar1_, 405, 4845, 2400, 255);
    auto* command4 = button(this, "Command4", QStringLiteral("Стоп"));
    place(command4, 360, 5490, 1710, 300);

    pic1_ = new PictureWidget(core_.Pic1, this);
    pic1_->setObjectName(QStringLiteral("Pic1"));
    place(pic1_, 3720, 135, 3960, 3960);
    place(label(this, "Label7", QStringLiteral("Плоскость источников")), 4620, 4125, 1980, 225);
    pic2_ = new PictureWidget(core_.Pic2, this);
    pic2_->setObjectName(QStringLiteral("Pic2"));
    place(pic2_, 3720, 4740, 3960, 3960);
    place(label(this, "Label6", QStringLiteral("Плоскость экрана")), 4560, 8745, 2280, 240);

    auto* command5 = button(this, "Command5", QStringLiteral("Старт"));
    place(command5, 9075, 3600, 1680, 330);
    command5->hide();
    // PicBUF is the core's off-screen surface only: nothing shows it.

    // Tab walks the controls as they stand on the window, top to bottom.
    QWidget* order[] = {command1_, text1_,   sliderY_, slider1_,
                        sliderL_,  command6, check1_,  command4};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    core_.Pic1.onRefresh = [this] { pic1_->takeSurface(); };
    core_.Pic2.onRefresh = [this] { pic2_->takeSurface(); };
    // Beside the program, then its installed data folder: relative to the installed program,
    // so that an installation moved as a whole keeps working, and where the build put it.
    const std::filesystem::path programDir(QCoreApplication::applicationDirPath().toStdU16String());
    core_.dataFolders = {programDir, (programDir / DIFFRACTION_DATA_FROM_BIN).lexically_normal(),
                         std::filesystem::path(DIFFRACTION_DATA_DIR)};

    events_.report = [this](const std::string& message) {
        reportError(isVisible() ? this : nullptr, message);
    };
    connect(command1_, &QPushButton::clicked, this, [this] { handle(Control::Command1); });
    connect(command6, &QPushButton::clicked, this, [this] { handle(Control::Command6); });
    connect(command5, &QPushButton::clicked, this, [this] { handle(Control::Command5); });
    connect(command4, &QPushButton::clicked, this, [this] { handle(Control::Command4); });
    connect(slider1_, &QSlider::valueChanged, this, [this](int v) { handle(Control::Slider1, v); });
    connect(sliderY_, &QSlider::valueChanged, this, [this](int v) { handle(Control::SliderY, v); });
    connect(sliderL_, &QSlider::valueChanged, this, [this](int v) { handle(Control::SliderL, v); });
}

MainWindow::~MainWindow() {
    core_.Pic1.onRefresh = nullptr;
    core_.Pic2.onRefresh = nullptr;
}

bool MainWindow::loadTable() { return handle(Control::Form); }

bool MainWindow::handle(Control control, int value) {
    switch (events_.handle(control, value)) {
        case Outcome::Completed:
            return true;
        case Outcome::Abandoned:
            QCoreApplication::quit();
            break;
        case Outcome::Failed:
            break;
    }
    return false;
}

int MainWindow::Slider1() const { return slider1_->value(); }
int MainWindow::SliderY() const { return sliderY_->value(); }
int MainWindow::SliderL() const { return sliderL_->value(); }
std::string MainWindow::Text1() const { return text1_->text().toStdString(); }
void MainWindow::setText1(const std::string& text) {
    text1_->setText(QString::fromStdString(text));
}
int MainWindow::Check1() const { return check1_->isChecked() ? 1 : 0; }
void MainWindow::setCommand1Enabled(bool enabled) { command1_->setEnabled(enabled); }
void MainWindow::setProgressBar1Max(float maximum) { progressBar1_->setMaximum(qRound(maximum)); }
void MainWindow::setProgressBar1Value(float value) { progressBar1_->setValue(qRound(value)); }
void MainWindow::setLabel4(const std::string& caption) {
    label4_->setText(QString::fromStdString(caption));
}
void MainWindow::setLabel8(const std::string& caption) {
    label8_->setText(QString::fromStdString(caption));
}

void MainWindow::DoEvents() {
    // Posted events first: a nested processEvents leaves those that an outer event point is
    // delivering, so a queue of changes would wait for the outer run, each costing a whole run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (abandoned_) throw RunAbandoned{};
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        // Centres the client area; the frame, if the window manager adds one, is not known yet.
        if (QScreen* s = screen()) {
            QRect centred(QPoint(), size());
            centred.moveCenter(s->availableGeometry().center());
            setGeometry(centred);
        }
    }
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window object stays alive: the runs still on the stack unwind through DoEvents first.
    if (events_.handlersRunning() > 0) abandoned_ = true;
    event->accept();
}

}  // namespace diffraction::ui
