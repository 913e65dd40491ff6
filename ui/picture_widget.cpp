#include "ui/picture_widget.h"

#include <vector>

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
}

}  // namespace diffraction::ui
