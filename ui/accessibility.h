// What the window tells assistive technology beyond what Qt's widgets tell by themselves: the
// height slider's value in the user's units, the pictures as images, and a focus mark that a
// keyboard user sees on every control.
#pragma once

#include <QFocusFrame>

class QProxyStyle;

namespace diffraction::ui::accessibility {

// The height is 300 − the position of SliderL: its interface reports the height (100 at the
// bottom to 300 at the top) while the slider itself keeps the position. A PictureWidget is an
// image. Installed once per application; a second call does nothing.
void installInterfaces();

// The height the position of SliderL stands for, and back.
inline int heightOf(int position) { return 300 - position; }
inline int positionOf(int height) { return 300 - height; }

// A ring of `width` pixels around the focused control of `window`, outside its edges, in a
// colour of contrast above 3 : 1 with the window's background.
class FocusRing : public QFocusFrame {
    Q_OBJECT

public:
    explicit FocusRing(QWidget* window);
    void setWidth(int width);
    int width() const;

    static const QColor& colour();

private:
    void follow(QWidget* focused);
    QWidget* window_;
    QProxyStyle* style_;
};

}  // namespace diffraction::ui::accessibility
