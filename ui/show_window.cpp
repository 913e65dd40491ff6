#include "ui/show_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QKeyEvent>
#include <QPainter>

namespace diffraction::ui {

namespace {

constexpr int kPattern = 200, kMargin = 30;  // the pattern square of a plane's picture

// The pattern square enlarged to side x side: pixel x shows pattern pixel x * 200 / side, so
// every pattern pixel is a run of ⌊side / 200⌋ or ⌈side / 200⌉ whole pixels, never blended.
QImage enlarged(const QImage& picture, int side) {
    QImage shown(side, side, QImage::Format_RGB32);
    shown.fill(Qt::black);
    if (picture.isNull() || side <= 0) return shown;
    std::vector<int> column(static_cast<std::size_t>(side));
    for (int x = 0; x < side; ++x)
        column[static_cast<std::size_t>(x)] = kMargin + x * kPattern / side;
    for (int y = 0; y < side; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(picture.constScanLine(kMargin + y * kPattern / side));
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = from[column[static_cast<std::size_t>(x)]];
    }
    return shown;
}

}  // namespace

ShowWindow::ShowWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Show"));
    setWindowTitle(QStringLiteral("Показ — дифракция"));
    setAccessibleName(QStringLiteral("Показ"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
}

void ShowWindow::setPictures(const QImage& sources, const QImage& screen) {
    sources_ = sources;
    screen_ = screen;
    layOut();
    update();
}

void ShowWindow::setReadout(const QString& line) {
    readout_ = line;
    setAccessibleDescription(line);
    layOut();
    update();
}

void ShowWindow::setBothPlanes(bool both) {
    both_ = both;
    layOut();
    update();
}

QRect ShowWindow::screenRect() const { return screenRect_; }
QRect ShowWindow::sourcesRect() const { return sourcesRect_; }
QRect ShowWindow::readoutRect() const { return readoutRect_; }

void ShowWindow::layOut() {
    const int w = width(), h = height();
    // The readout's line takes 7 % of the height (at least 30 pixels), the picture the rest:
    // 93 % of a screen of 768 lines or more.
    const int band = std::max(30, static_cast<int>(std::ceil(h * 0.07)));
    const int room = std::max(0, h - band);
    if (both_) {
        const int gap = w / 50;
        const int side = std::max(0, std::min((w - gap) / 2, room));
        const int left = (w - 2 * side - gap) / 2, top = (room - side) / 2;
        sourcesRect_ = QRect(left, top, side, side);
        screenRect_ = QRect(left + side + gap, top, side, side);
    } else {
        const int side = std::max(0, std::min(w, room));
        sourcesRect_ = QRect();
        screenRect_ = QRect((w - side) / 2, (room - side) / 2, side, side);
    }
    readoutRect_ = QRect(0, screenRect_.bottom() + 1, w, band);
    shownScreen_ = enlarged(screen_, screenRect_.width());
    shownSources_ = both_ ? enlarged(sources_, sourcesRect_.width()) : QImage();
    // As large as the line allows: 60 % of its height, smaller if the text would not fit across.
    QFont f = font();
    fontPixels_ = std::max(8, readoutRect_.height() * 6 / 10);
    for (; fontPixels_ > 8; --fontPixels_) {
        f.setPixelSize(fontPixels_);
        if (QFontMetrics(f).horizontalAdvance(readout_) <= w * 96 / 100) break;
    }
}

void ShowWindow::resizeEvent(QResizeEvent*) { layOut(); }

void ShowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(screenRect_.topLeft(), shownScreen_);
    if (both_) painter.drawImage(sourcesRect_.topLeft(), shownSources_);
    QFont f = font();
    f.setPixelSize(fontPixels_);
    painter.setFont(f);
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(readoutRect_, Qt::AlignCenter, readout_);
}

void ShowWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape || (key == Qt::Key_F5 && !(event->modifiers() & Qt::ShiftModifier))) {
        if (onClose) onClose();
    } else if (key == Qt::Key_F5) {
        if (onBothPlanes) onBothPlanes();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
               key == Qt::Key_Right || key == Qt::Key_Space || key == Qt::Key_Return ||
               key == Qt::Key_Enter) {
        if (onKey) onKey(key);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ShowWindow::mouseDoubleClickEvent(QMouseEvent*) {
    if (onClose) onClose();
}

}  // namespace diffraction::ui
