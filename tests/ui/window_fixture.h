// What the window tests share: an open window, its widgets by name, and picture comparisons.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTest>

#include "core/window_layout.h"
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

// The window's layout, from the one table of it: each control, whether it lies in Frame1, its
// place in twips (relative to its parent) and its text.
struct Placed {
    const char* name;
    bool inFrame;
    QRect twips;
    const char* text;
};

// The text each control shows as the window opens (none: no text).
inline const char* openingText(const char* name) {
    static const std::pair<const char*, const char*> texts[] = {
        {"Command1", "Установка"},
        {"Frame1", "Настройки"},
        {"Text1", "100"},
        {"Label1", "Частота излучения"},
        {"Label4", "50"},
        {"Label2", "Яркость"},
        {"Label8", "1"},
        {"Label3", "шаг рисования"},
        {"Label5", "Высота"},
        {"Command6", "Старт"},
        {"Check1", "белый цвет"},
        {"Command4", "Стоп"},
        {"Readout", "500 ТГц · λ ≈ 600 нм\nвысота 250\nсначала «Установка»"},
        {"Show", "Показ (F5)"},
        {"Help", "Справка (F1)"},
        {"Label7", "Плоскость источников"},
        {"Label6", "Плоскость экрана"},
        {"Command5", "Старт"},
    };
    for (const auto& [control, text] : texts)
        if (std::string_view(control) == name) return text;
    return "";
}

inline const std::vector<Placed> kLayout = [] {
    std::vector<Placed> placed;
    for (const auto& p : diffraction::window_layout::kPlaces)
        placed.push_back({p.name, std::string_view(p.parent) == "Frame1",
                          QRect(p.left, p.top, p.width, p.height), openingText(p.name)});
    return placed;
}();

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
