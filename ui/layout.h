// The window's layout: one table of places in twips, and its scaling by one factor.
#pragma once

#include <QMargins>
#include <QProxyStyle>
#include <QRect>
#include <QSize>

namespace diffraction::ui::layout {

// A control's place in twips (15 make one pixel at factor 1), relative to the client area or,
// for the controls inside Frame1, to the frame.
struct Place {
    const char* name;
    bool inFrame;
    int left, top, width, height;
};

inline constexpr int kWidth = 7935, kHeight = 9255;   // the client area
inline constexpr double kSmallest = 1, kLargest = 4;  // the factors the window takes

// clang-format off
inline constexpr Place kPlaces[] = {
    {"Command1", false, 510, 450, 1335, 420},
    {"Frame1", false, 150, 1080, 2295, 3030},
    {"Text1", true, 330, 525, 840, 285},
    {"Label1", true, 1230, 405, 900, 465},
    {"SliderY", true, 210, 1695, 1680, 270},
    {"Label4", true, 255, 1275, 675, 315},
    {"Label2", true, 1095, 1275, 735, 300},
    {"Slider1", true, 435, 2565, 1155, 255},
    {"Label8", true, 330, 2160, 450, 330},
    {"Label3", true, 900, 2190, 1170, 300},
    {"SliderL", false, 2970, 210, 630, 3585},
    {"Label5", false, 2970, 3795, 630, 285},
    {"Command6", false, 375, 4260, 1665, 375},
    {"Check1", false, 2145, 4350, 1395, 255},
    {"ProgressBar1", false, 405, 4845, 2400, 255},
    {"Command4", false, 360, 5490, 1710, 300},
    {"Pic1", false, 3720, 135, 3960, 3960},
    {"Label7", false, 4620, 4125, 1980, 225},
    {"Pic2", false, 3720, 4740, 3960, 3960},
    {"Label6", false, 4560, 8745, 2280, 240},
    {"Command5", false, 9075, 3600, 1680, 330},
};
// clang-format on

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
