/*
 * Converts the table's twips into pixels at a given factor, finds the factor that suits a given
 * size, and scales the style's own measures to match. Positions and window sizes all go through
 * pixels, so they round alike.
 */
#include "ui/layout.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QStyleFactory>

namespace diffraction::ui::layout {

int pixels(int twips, double factor) {
    // nearbyint rounds as the floating-point environment does: to the nearest, ties to even.
    return static_cast<int>(std::nearbyint(twips * factor / 15));
}

QRect rect(const Place& place, double factor) {
    const int left = pixels(place.left, factor), top = pixels(place.top, factor);
    return QRect(left, top, pixels(place.left + place.width, factor) - left,
                 pixels(place.top + place.height, factor) - top);
}

QSize windowSize(double factor) { return QSize(pixels(kWidth, factor), pixels(kHeight, factor)); }

int fontPixels(double factor) { return static_cast<int>(std::floor(11 * factor)); }

double fittingFactor(QSize size) {
    // The exact quotient: its window, rounded, is never wider or taller than the size.
    const double factor = std::min(size.width() * 15.0 / kWidth, size.height() * 15.0 / kHeight);
    // An area smaller than 529 by 617 pixels still gives 1, so the window can then exceed it.
    return std::clamp(factor, kSmallest, kLargest);
}

double fittingFactor(QSize area, QMargins frame) { return fittingFactor(area.shrunkBy(frame)); }

// A proxy style owns its base, so it gets a fresh instance instead of the application's own.
ScaledStyle::ScaledStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_CheckBoxLabelSpacing:
        case PM_SliderThickness:
        case PM_SliderLength:
        case PM_SliderControlThickness:
        case PM_SliderTickmarkOffset:
            return static_cast<int>(std::nearbyint(size * factor_));
        default:
            return size;
    }
}

}  // namespace diffraction::ui::layout
