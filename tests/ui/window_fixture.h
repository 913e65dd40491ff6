// What the window tests share: an open window, its widgets by name, and picture comparisons.
#pragma once

#include <memory>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTest>

#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/picture_widget.h"

namespace fixture {

using diffraction::Surface;
using diffraction::ui::MainWindow;
using diffraction::ui::PictureWidget;

// Records what would have been shown in the error box, and over which window.
struct ErrorRecorder {
    QStringList messages;
    QList<QPointer<QWidget>> parents;
    ErrorRecorder() {
        diffraction::ui::setErrorReporter([this](QWidget* parent, const QString& message) {
            messages << message;
            parents << parent;
        });
    }
    ~ErrorRecorder() { diffraction::ui::setErrorReporter({}); }
};

// A shown window with the spectral table loaded, as main() leaves it.
inline std::unique_ptr<MainWindow> openWindow() {
    auto window = std::make_unique<MainWindow>();
    if (!window->loadTable()) return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

template <class W = QWidget>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

inline void click(QWidget* window, const char* name) {
    QTest::mouseClick(child(window, name), Qt::LeftButton);
}

// What the picture widget paints, read back through its paint event.
inline QImage shown(QWidget* window, const char* name) {
    return child(window, name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb rgbOf(diffraction::Colour c) {
    return qRgb(diffraction::redOf(c), diffraction::greenOf(c), diffraction::blueOf(c));
}

// Empty when the image shows exactly the surface's pixels, else where the first one differs.
inline QString differences(const QImage& image, const Surface& surface) {
    if (image.size() != QSize(Surface::kSize, Surface::kSize))
        return QStringLiteral("image is %1 x %2").arg(image.width()).arg(image.height());
    for (int y = 0; y < Surface::kSize; ++y)
        for (int x = 0; x < Surface::kSize; ++x)
            if (image.pixel(x, y) != rgbOf(surface.Point(x, y)))
                return QStringLiteral("(%1, %2) shows %3, surface holds %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(rgbOf(surface.Point(x, y)) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return {};
}

inline QString differences(const Surface& a, const Surface& b) {
    return a.pixels() == b.pixels() ? QString() : QStringLiteral("the surfaces differ");
}

// The window's layout: each control, whether it lies in Frame1, its place in twips (relative to
// its parent) and its text.
struct Placed {
    const char* name;
    bool inFrame;
    QRect twips;
    const char* text;
};
inline const Placed kLayout[] = {
    {"Command1", false, QRect(510, 450, 1335, 420), "Установка"},
    {"Frame1", false, QRect(150, 1080, 2295, 3030), "Настройки"},
    {"Text1", true, QRect(330, 525, 840, 285), "100"},
    {"Label1", true, QRect(1230, 405, 900, 465), "Частота излучения"},
    {"SliderY", true, QRect(210, 1695, 1680, 270), ""},
    {"Label4", true, QRect(255, 1275, 675, 315), "50"},
    {"Label2", true, QRect(1095, 1275, 735, 300), "Яркость"},
    {"Slider1", true, QRect(435, 2565, 1155, 255), ""},
    {"Label8", true, QRect(330, 2160, 450, 330), "1"},
    {"Label3", true, QRect(900, 2190, 1170, 300), "шаг рисования"},
    {"SliderL", false, QRect(2970, 210, 630, 3585), ""},
    {"Label5", false, QRect(2970, 3795, 630, 285), "Высота"},
    {"Command6", false, QRect(375, 4260, 1665, 375), "Старт"},
    {"Check1", false, QRect(2145, 4350, 1395, 255), "белый цвет"},
    {"ProgressBar1", false, QRect(405, 4845, 2400, 255), ""},
    {"Command4", false, QRect(360, 5490, 1710, 300), "Стоп"},
    {"Pic1", false, QRect(3720, 135, 3960, 3960), ""},
    {"Label7", false, QRect(4620, 4125, 1980, 225), "Плоскость источников"},
    {"Pic2", false, QRect(3720, 4740, 3960, 3960), ""},
    {"Label6", false, QRect(4560, 8745, 2280, 240), "Плоскость экрана"},
    {"Command5", false, QRect(9075, 3600, 1680, 330), "Старт"},
};

// Twips to pixels: 15 make one.
inline QRect pixelsOf(const QRect& twips) {
    return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
}

inline const QRgb kGrey = qRgb(128, 128, 128);
inline const QRgb kBlackRgb = qRgb(0, 0, 0);

// The pattern square of the screen plane: pixels 30..229 each way, copied from the buffer.
inline constexpr int kPatternFirst = 30;
inline constexpr int kPatternLast = 229;

}  // namespace fixture
