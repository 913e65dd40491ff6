// What the lesson adds to the window: Показ (the screen plane, or both planes, over the whole
// screen, with the keys of a lesson) and the help, the teacher's guide (docs/guide.md).
#include <algorithm>

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTextBrowser>
#include <QWindow>

#include "ui/main_window.h"
#include "ui/picture_widget.h"
#include "ui/show_window.h"

namespace diffraction::ui {

void MainWindow::setUpLesson() {
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { openShow(false); });
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5), this, [this] { openShow(true); });
    new QShortcut(QKeySequence(Qt::Key_F1), this, [this] { openHelp(); });
    connect(findChild<QPushButton*>(QStringLiteral("Show")), &QPushButton::clicked, this,
            [this] { openShow(false); });
    connect(findChild<QPushButton*>(QStringLiteral("Help")), &QPushButton::clicked, this,
            [this] { openHelp(); });
    pic2_->onDoubleClick = [this] { openShow(false); };
}

void MainWindow::openShow(bool bothPlanes) {
    if (!show_) {
        show_ = new ShowWindow(this);
        show_->onClose = [this] { closeShow(); };
        show_->onBothPlanes = [this] { show_->setBothPlanes(!show_->bothPlanes()); };
        show_->onKey = [this](int key) { lessonKey(key); };
        show_->setPictures(pic1_->image(), pic2_->image());
        show_->setReadout(showLine());
        show_->winId();
        if (QScreen* s = screen()) {
            show_->windowHandle()->setScreen(s);
            show_->setGeometry(s->geometry());
        }
    }
    show_->setBothPlanes(bothPlanes);
    show_->showFullScreen();
    show_->activateWindow();
    show_->setFocus();
}

void MainWindow::closeShow() {
    if (!show_) return;
    show_->hide();
    show_->deleteLater();
    show_ = nullptr;
    activateWindow();
}

void MainWindow::showPictures() {
    if (show_) show_->setPictures(pic1_->image(), pic2_->image());
}

// The keys of a lesson move the window's own controls, as the user would: ↑ and ↓ the height
// (↑ higher, as the slider's handle goes), ← and → the brightness, each by the sliders' large
// change; Space ticks or clears «белый цвет» and computes; Enter is «Старт».
void MainWindow::lessonKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            sliderL_->setValue(sliderL_->value() - sliderL_->pageStep());
            break;
        case Qt::Key_Down:
            sliderL_->setValue(sliderL_->value() + sliderL_->pageStep());
            break;
        case Qt::Key_Left:
            sliderY_->setValue(sliderY_->value() - sliderY_->pageStep());
            break;
        case Qt::Key_Right:
            sliderY_->setValue(sliderY_->value() + sliderY_->pageStep());
            break;
        case Qt::Key_Space:
            check1_->toggle();
            handle(Control::Command6);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handle(Control::Command6);
            break;
    }
}

void MainWindow::openHelp() {
    if (!help_) {
        auto* browser = new QTextBrowser(this);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setWindowTitle(QStringLiteral("Справка — дифракция"));
        browser->setAccessibleName(QStringLiteral("Справка"));
        browser->setOpenExternalLinks(true);
        QFile guide(QStringLiteral(":/guide.md"));
        guide.open(QIODevice::ReadOnly);
        browser->setMarkdown(QString::fromUtf8(guide.readAll()));
        QFont f = browser->font();
        f.setPixelSize(layout::fontPixels(factor_) + 3);
        browser->setFont(f);
        new QShortcut(QKeySequence(Qt::Key_Escape), browser, [browser] { browser->close(); });
        // Half the screen's width, but room for the guide's tables on a small screen (700
        // pixels), and most of its height, over the window.
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        QRect r(0, 0, std::max(std::min(700, area.width() * 9 / 10), area.width() / 2),
                area.height() * 85 / 100);
        r.moveCenter(area.center());
        browser->setGeometry(r);
        help_ = browser;
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

}  // namespace diffraction::ui
