// Shows a Surface, each of its pixels a block of whole pixels of the widget.
#pragma once

#include <QImage>
#include <QWidget>

#include "render/surface.h"

namespace diffraction::ui {

class PictureWidget : public QWidget {
    Q_OBJECT

public:
    PictureWidget(const Surface& surface, QWidget* parent);

    // Copies the surface's pixels into the shown image and repaints. Connect it to the
    // surface's onRefresh: between refreshes the widget keeps showing the last image.
    void takeSurface();
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The image enlarged to the widget's size, nearest neighbour: no colour is ever blended.
    void enlarge();

    const Surface& surface_;
    QImage image_;
    QImage shown_;
};

}  // namespace diffraction::ui
