// Shows a Surface, each of its pixels a block of whole pixels of the widget.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

#include "core/source_plane.h"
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

    // Makes it the source plane that the user edits: a click hands over the picture's pixel
    // under it (at factor 1); with the focus, the arrows move the cursor on the grid (with
    // Shift ten points) and Space hands over the cursor's grid point. The cursor is drawn over
    // the picture while the widget has the focus, never into the picture itself.
    void makeEditable(std::function<void(int px, int py)> clicked,
                      std::function<void(Point at)> toggled);
    // Called after the keyboard has moved the cursor.
    std::function<void(Point at)> cursorMoved;
    const SourceCursor& cursor() const { return cursor_; }
    // Called on a double click (the screen plane opens Показ so).
    std::function<void()> onDoubleClick;
    // The picture's pixel under a point of the widget.
    QPoint picturePixel(QPoint widgetPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The image enlarged to the widget's size, nearest neighbour: no colour is ever blended.
    void enlarge();

    const Surface& surface_;
    QImage image_;
    QImage shown_;
    std::function<void(int, int)> clicked_;
    std::function<void(Point)> toggled_;
    SourceCursor cursor_;
};

}  // namespace diffraction::ui
