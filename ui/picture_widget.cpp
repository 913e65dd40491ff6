#include "ui/picture_widget.h"

#include <algorithm>
#include <vector>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace diffraction::ui {

PictureWidget::PictureWidget(const Surface& surface, QWidget* parent)
    : QWidget(parent),
      surface_(surface),
      image_(Surface::kSize, Surface::kSize, QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    takeSurface();
}

void PictureWidget::takeSurface() {
    const std::vector<Colour>& pixels = surface_.pixels();
    for (int y = 0; y < Surface::kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const Colour* row = pixels.data() + static_cast<std::size_t>(y) * Surface::kSize;
        for (int x = 0; x < Surface::kSize; ++x)
            line[x] = qRgb(redOf(row[x]), greenOf(row[x]), blueOf(row[x]));
    }
    enlarge();
    update();
}

void PictureWidget::enlarge() {
    const int width = this->width(), height = this->height();
    if (size() == image_.size() || width <= 0 || height <= 0) {
        shown_ = image_;
        return;
    }
    // Widget pixel x shows picture pixel x * 264 / width: every picture pixel a run of
    // width / 264 whole pixels, rounded down or up; the same down the columns.
    if (shown_.size() != size()) shown_ = QImage(size(), QImage::Format_RGB32);
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        column[static_cast<std::size_t>(x)] = x * Surface::kSize / width;
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(image_.constScanLine(y * Surface::kSize / height));
        auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = from[column[static_cast<std::size_t>(x)]];
    }
}

void PictureWidget::resizeEvent(QResizeEvent*) { enlarge(); }

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On a high-density screen each pixel becomes a block of device pixels, never a blur.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), shown_);
    if (!toggled_ || !hasFocus()) return;
    // The cursor's square over the picture, at the widget's scale: a black and a white line, so
    // that it shows on every colour of the plane.
    const CursorSquare square = cursorSquare(cursor_.at);
    const auto at = [](int v, int length) { return v * length / Surface::kSize; };
    const QRect r(QPoint(at(square.left, width()), at(square.top, height())),
                  QPoint(at(square.left + square.side, width()) - 1,
                         at(square.top + square.side, height()) - 1));
    // (A rectangle's outline covers one pixel more than its width and height.)
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(1, 1, -2, -2));
}

void PictureWidget::makeEditable(std::function<void(int, int)> clicked,
                                 std::function<void(Point)> toggled) {
    clicked_ = std::move(clicked);
    toggled_ = std::move(toggled);
    setFocusPolicy(Qt::StrongFocus);
}

QPoint PictureWidget::picturePixel(QPoint p) const {
    // As enlarge() shows it: widget pixel x shows picture pixel x * 264 / width.
    return QPoint(std::clamp(p.x(), 0, width() - 1) * Surface::kSize / std::max(1, width()),
                  std::clamp(p.y(), 0, height() - 1) * Surface::kSize / std::max(1, height()));
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
    if (clicked_ && event->button() == Qt::LeftButton) {
        const QPoint p = picturePixel(event->position().toPoint());
        cursor_.moveTo(p.x(), p.y());
        clicked_(p.x(), p.y());
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PictureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick && event->button() == Qt::LeftButton) return onDoubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

void PictureWidget::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the plane's menu as the menu key does; X11 sends it as a plain key.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, rect().center(),
                               mapToGlobal(rect().center()));
        QCoreApplication::sendEvent(this, &menu);
        return;
    }
    if (!toggled_) return QWidget::keyPressEvent(event);
    const int by = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
        case Qt::Key_Left:
            cursor_.move(-by, 0);
            break;
        case Qt::Key_Right:
            cursor_.move(by, 0);
            break;
        case Qt::Key_Up:
            cursor_.move(0, -by);
            break;
        case Qt::Key_Down:
            cursor_.move(0, by);
            break;
        case Qt::Key_Space:
            toggled_(cursor_.at);
            update();
            return;
        default:
            return QWidget::keyPressEvent(event);
    }
    update();
    if (cursorMoved) cursorMoved(cursor_.at);
}

void PictureWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PictureWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace diffraction::ui
