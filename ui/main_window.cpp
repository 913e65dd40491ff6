#include "ui/main_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QWindow>

#include "core/picture_description.h"
#include "core/readout.h"
#include "state/checked.h"
#include "ui/accessibility.h"
#include "ui/error_report.h"
#include "ui/frame_extents.h"
#include "ui/layout.h"
#include "ui/picture_widget.h"
#include "ui/show_window.h"

namespace diffraction::ui {

namespace {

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

// Enter presses the focused button as Space does: an auto-default button takes Enter outside a
// dialog too.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(text);
    b->setAutoDefault(true);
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
    accessibility::installInterfaces();
    setWindowTitle(QStringLiteral("дифракция"));
    QFont small = font();
    small.setPixelSize(11);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);
    setMinimumSize(layout::windowSize(1));

    command1_ = button(this, "Command1", QStringLiteral("Установка"));

    auto* frame1 = make<QGroupBox>(this, "Frame1");
    frame1->setTitle(QStringLiteral("Настройки"));

    text1_ = make<QLineEdit>(frame1, "Text1");
    // The reader of the frequency takes a text of any length; a line edit cuts at 32,767
    // characters unless told otherwise, and 100,000 blanks before "90" would then read as 0.
    text1_->setMaxLength(std::numeric_limits<int>::max());
    text1_->setText(QStringLiteral("100"));
    auto* label1 = label(frame1, "Label1", QStringLiteral("Частота излучения"));
    label1->setWordWrap(true);
    // Each caption names its control for assistive technology, instead of the frame's title.
    label1->setBuddy(text1_);
    sliderY_ = slider(frame1, "SliderY", Qt::Horizontal, 100, 50, 25);
    label4_ = label(frame1, "Label4", QString());
    label4_->setFrameShape(QFrame::Box);
    label(frame1, "Label2", QStringLiteral("Яркость"))->setBuddy(sliderY_);
    slider1_ = slider(frame1, "Slider1", Qt::Horizontal, 10, 1, 1, 1);
    label8_ = label(frame1, "Label8", QString());
    label8_->setFrameShape(QFrame::Box);
    label(frame1, "Label3", QStringLiteral("шаг рисования"))->setBuddy(slider1_);

    sliderL_ = slider(this, "SliderL", Qt::Vertical, 200, 50, 10);
    // As on a Windows trackbar, a vertical slider has its minimum at the top.
    sliderL_->setInvertedAppearance(true);
    sliderL_->setInvertedControls(true);
    label(this, "Label5", QStringLiteral("Высота"))->setBuddy(sliderL_);

    command6_ = button(this, "Command6", QStringLiteral("Старт"));
    check1_ = make<QCheckBox>(this, "Check1");
    check1_->setText(QStringLiteral("белый цвет"));
    progressBar1_ = make<QProgressBar>(this, "ProgressBar1");
    progressBar1_->setOrientation(Qt::Horizontal);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    progressBar1_->setAccessibleName(QStringLiteral("ход расчёта белого света"));
    auto* command4 = button(this, "Command4", QStringLiteral("Стоп"));
    readout_ = make<QLabel>(this, "Readout");
    readout_->setWordWrap(true);
    readout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its name is its text, as a label's: each change of it is a change of name that a screen
    // reader hears.
    auto* show = button(this, "Show", QStringLiteral("Показ (F5)"));
    show->setAccessibleName(show->text());
    auto* help = button(this, "Help", QStringLiteral("Справка (F1)"));
    help->setAccessibleName(help->text());

    pic1_ = new PictureWidget(core_.Pic1, this);
    pic1_->setObjectName(QStringLiteral("Pic1"));
    pic1_->setAccessibleName(QStringLiteral("Плоскость источников"));
    label(this, "Label7", QStringLiteral("Плоскость источников"));
    pic2_ = new PictureWidget(core_.Pic2, this);
    pic2_->setObjectName(QStringLiteral("Pic2"));
    pic2_->setAccessibleName(QStringLiteral("Плоскость экрана"));
    label(this, "Label6", QStringLiteral("Плоскость экрана"));

    auto* command5 = button(this, "Command5", QStringLiteral("Старт"));
    command5->hide();
    // PicBUF is the core's off-screen surface only: nothing shows it.

    // Tab walks the controls as they stand on the window, top to bottom.
    QWidget* order[] = {command1_, text1_,  sliderY_, slider1_, sliderL_,
                        command6_, check1_, command4, show,     help};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    new QShortcut(QKeySequence(Qt::Key_F11), this, [this] { toggleFullScreen(); });
    style_ = new layout::ScaledStyle;
    style_->setParent(this);
    for (QWidget* control : findChildren<QWidget*>()) control->setStyle(style_);
    focusRing_ = new accessibility::FocusRing(this);
    applyLayout();
    describePictures();

    core_.Pic1.onRefresh = [this] {
        pic1_->takeSurface();
        showPictures();
    };
    core_.Pic2.onRefresh = [this] {
        pic2_->takeSurface();
        showPictures();
    };
    // Beside the program, then its installed data folder: relative to the installed program,
    // so that an installation moved as a whole keeps working, and where the build put it.
    const std::filesystem::path programDir(QCoreApplication::applicationDirPath().toStdU16String());
    core_.dataFolders = {programDir, (programDir / DIFFRACTION_DATA_FROM_BIN).lexically_normal(),
                         std::filesystem::path(DIFFRACTION_DATA_DIR)};

    events_.report = [this](const std::string& message) {
        failure_ = message;
        reportError(isVisible() ? this : nullptr, message);
    };
    connect(command1_, &QPushButton::clicked, this, [this] { handle(Control::Command1); });
    connect(command6_, &QPushButton::clicked, this, [this] { handle(Control::Command6); });
    connect(command5, &QPushButton::clicked, this, [this] { handle(Control::Command5); });
    connect(command4, &QPushButton::clicked, this, [this] { handle(Control::Command4); });
    connect(slider1_, &QSlider::valueChanged, this, [this](int v) { handle(Control::Slider1, v); });
    connect(sliderY_, &QSlider::valueChanged, this, [this](int v) { handle(Control::SliderY, v); });
    connect(sliderL_, &QSlider::valueChanged, this, [this](int v) { handle(Control::SliderL, v); });
    connect(check1_, &QCheckBox::toggled, this, [this] { handle(Control::Check1); });
    // The user's edits only: the run's own writes of the field are no event.
    connect(text1_, &QLineEdit::textEdited, this, [this] { handle(Control::Text1); });
    // Enter in the field is «Старт».
    connect(text1_, &QLineEdit::returnPressed, this, [this] { handle(Control::Command6); });
    setUpPlanes();
    setUpLesson();
}

MainWindow::~MainWindow() {
    core_.Pic1.onRefresh = nullptr;
    core_.Pic2.onRefresh = nullptr;
}

bool MainWindow::loadTable() { return handle(Control::Form); }

bool MainWindow::handle(Control control, int value, const std::string& text) {
    const int runs = core_.runsEnded();
    const Outcome outcome = events_.handle(control, value, text);
    describePictures();
    // Once the outermost handler has ended: nested ones end inside a run that goes on.
    if (events_.handlersRunning() == 0) {
        if (outcome == Outcome::Failed)
            announce(runFailed(failure_));
        else if (core_.runsEnded() != runs)
            announce(runEnded(core_.onPic2));
    }
    switch (outcome) {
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
void MainWindow::setCommand1Enabled(bool enabled) {
    // «Старт» is the next step; without this the focus would move on to the frequency field,
    // where the next key typed would replace its text.
    if (!enabled && command1_->hasFocus()) command6_->setFocus(Qt::OtherFocusReason);
    command1_->setEnabled(enabled);
}
void MainWindow::setProgressBar1Max(float maximum) { progressBar1_->setMaximum(qRound(maximum)); }
void MainWindow::setProgressBar1Value(float value) { progressBar1_->setValue(qRound(value)); }
void MainWindow::setLabel4(const std::string& caption) {
    label4_->setText(QString::fromStdString(caption));
}
void MainWindow::setLabel8(const std::string& caption) {
    label8_->setText(QString::fromStdString(caption));
}

void MainWindow::setReadout(const std::string& text) {
    readoutText_ = QString::fromStdString(text);
    showReadout();
}

// The readout's lines, and the line about the source plane below them when there is one.
void MainWindow::showReadout() {
    readout_->setText(status_.isEmpty() ? readoutText_ : readoutText_ + '\n' + status_);
    if (show_) show_->setReadout(showLine());
}

// The numbers alone: a status line, about an edit in the window, would shrink them on the screen.
QString MainWindow::showLine() const {
    return QString::fromStdString(readoutLine(readoutText_.toStdString()));
}

namespace {
void setQuietly(QSlider* slider, int value) {
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}
}  // namespace

void MainWindow::setSlider1(int value) { setQuietly(slider1_, value); }
void MainWindow::setSliderY(int value) { setQuietly(sliderY_, value); }
void MainWindow::setSliderL(int value) { setQuietly(sliderL_, value); }
void MainWindow::setCheck1(int value) {
    const QSignalBlocker quiet(check1_);
    check1_->setChecked(value != 0);
}
void MainWindow::showStatus(const std::string& message) {
    status_ = QString::fromStdString(message);
    showReadout();
    if (!message.empty()) announce(message);
}

void MainWindow::DoEvents() {
    // Posted events first: a nested processEvents leaves those that an outer event point is
    // delivering, so a queue of changes would wait for the outer run, each costing a whole run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (abandoned_) throw RunAbandoned{};
}

void MainWindow::setScale(double factor) {
    asked_ = factor;
    fit_ = false;
}

void MainWindow::setFittingScale() { fit_ = true; }

void MainWindow::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        // The frame, if a window manager adds one, is not known yet: refitToFrame places the
        // window again once it is.
        placeOnScreen(frameMargins());
        if (QWindow* window = windowHandle()) window->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) refitToFrame();
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // The manager announces the frame once it has made it, perhaps after the window has been
    // placed and shown: no event of Qt's follows then.
    if (announcesFrame(eventType, message))
        QMetaObject::invokeMethod(
            this, [this] { refitToFrame(); }, Qt::QueuedConnection);
    return QWidget::nativeEvent(eventType, message, result);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refitToFrame();
}

void MainWindow::refitToFrame() {
    // Only while the window stands as it opened: a window the user has resized stays so.
    if (!centred_ || windowState() != Qt::WindowNoState || size() != layout::windowSize(opened_))
        return;
    if (const QMargins frame = frameMargins(); frame != frame_) placeOnScreen(frame);
}

QMargins MainWindow::frameMargins() const {
    if (const std::optional<QMargins> announced = announcedFrame(*this)) return *announced;
    const QRect inner = geometry(), outer = frameGeometry();
    const QMargins guessed(inner.left() - outer.left(), inner.top() - outer.top(),
                           outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Qt's guess from a frame window the manager has not sized yet is negative: no frame is
    // known then.
    if (guessed.left() < 0 || guessed.top() < 0 || guessed.right() < 0 || guessed.bottom() < 0)
        return {};
    return guessed;
}

void MainWindow::placeOnScreen(QMargins frame) {
    frame_ = frame;
    QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const double fits = layout::fittingFactor(area.size(), frame);
    opened_ = fit_ ? fits : std::min(asked_, fits);
    const QSize client = layout::windowSize(opened_);
    QRect outer(QPoint(), client.grownBy(frame));
    outer.moveCenter(area.center());
    // A window larger than the area (a screen smaller than the window at factor 1) keeps its
    // title bar and its top left on the screen.
    outer.moveTopLeft(
        QPoint(std::max(outer.left(), area.left()), std::max(outer.top(), area.top())));
    setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The factor asked for stays exact while the window has its size; any other size (the
    // user's, maximised, full screen) gives the factor that fits it.
    factor_ = size() == layout::windowSize(opened_) ? opened_ : layout::fittingFactor(size());
    applyLayout();
}

namespace {
// The menus and dialogs the window opens (the planes' menus, the save dialog, an error) are
// windows of their own, in the application's letters: they grow with the window's, on a
// projector, and never become smaller than the desktop's.
void scalePopups(int pixels) {
    static const QFont desktop = QApplication::font();
    QFont f = desktop;
    if (pixels > QFontInfo(desktop).pixelSize()) f.setPixelSize(pixels);
    for (const char* kind : {"QMenu", "QFileDialog", "QMessageBox"}) QApplication::setFont(f, kind);
}
}  // namespace

void MainWindow::applyLayout() {
    if (QFont f = font(); f.pixelSize() != layout::fontPixels(factor_)) {
        f.setPixelSize(layout::fontPixels(factor_));
        setFont(f);
        scalePopups(f.pixelSize());
    }
    style_->setFactor(factor_);
    focusRing_->setWidth(std::max(2, static_cast<int>(std::nearbyint(2 * factor_))));
    const QSize content = layout::windowSize(factor_);
    const QPoint offset(std::max(0, (width() - content.width()) / 2),
                        std::max(0, (height() - content.height()) / 2));
    for (const layout::Place& place : layout::kPlaces) {
        auto* control = findChild<QWidget*>(QLatin1String(place.name));
        if (!control) continue;
        const QRect r = layout::rect(place, factor_);
        control->setGeometry(*place.parent ? r : r.translated(offset));
        control->update();  // a size drawn by the style may have changed
    }
}

void MainWindow::describePictures() {
    // Only a change: each one is an event that a screen reader may read out.
    const auto describe = [](QWidget* picture, const std::string& text) {
        const QString description = QString::fromStdString(text);
        if (picture->accessibleDescription() != description)
            picture->setAccessibleDescription(description);
    };
    describe(pic1_, describeSourcePlane(core_.S) + ". " + sourcePlaneKeys());
    describe(pic2_, describeScreenPlane(core_.onPic2));
}

void MainWindow::announce(const std::string& text) {
    // The readout's description holds what the last run came to; the change of its name tells
    // a screen reader to read it again, even when its text stayed as it was.
    readout_->setAccessibleDescription(QString::fromStdString(text));
    QAccessibleEvent event(readout_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void MainWindow::toggleFullScreen() { setWindowState(windowState() ^ Qt::WindowFullScreen); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window object stays alive: the runs still on the stack unwind through DoEvents first.
    if (events_.handlersRunning() > 0) abandoned_ = true;
    event->accept();
}

}  // namespace diffraction::ui
