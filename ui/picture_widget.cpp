#include "ui/picture_widget.h"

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
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On a high-density screen each pixel becomes a block of device pixels, never a blur.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, Surface::kSize, Surface::kSize), image_);
}

}  // namespace diffraction::ui
