// The window's layout: one table of places in twips, and its scaling by one factor.
#pragma once

#include <QMargins>
#include <QProxyStyle>
#include <QRect>
#include <QSize>

#include "core/window_layout.h"

namespace diffraction::ui::layout {

// Each control's place, from the one table of the window and the page (core/window_layout.txt).
using window_layout::kHeight;
using window_layout::kPlaces;
using window_layout::kWidth;
using window_layout::Place;

inline constexpr double kSmallest = 1, kLargest = 4;  // the factors the window takes

// A length in twips from the origin, times the factor, in whole pixels (ties to even). Every
// edge is rounded, not every size, so controls that meet in the table meet on the screen;
// every number of the table is a multiple of 15, so factor 1 is exact.
int pixels(int twips, double factor);
QRect rect(const Place& place, double factor);
QSize windowSize(double factor);  // the client area
// The window's font: 11 pixels at factor 1, and never more than the factor times that, so
// that no text outgrows its box.
int fontPixels(double factor);

// The largest factor, kSmallest to kLargest, whose client area fits the size.
double fittingFactor(QSize size);
// The largest factor whose client area with that frame around it fits the area.
double fittingFactor(QSize area, QMargins frame);

// The application's style with the sizes it draws by (a check box's box, a slider's handle
// and groove) times the factor; at factor 1 the style itself.
class ScaledStyle : public QProxyStyle {
public:
    ScaledStyle();
    void setFactor(double factor) { factor_ = factor; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    double factor_ = 1;
};

}  // namespace diffraction::ui::layout
