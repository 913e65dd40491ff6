#include "ui/accessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSlider>
#include <QStyleOption>

#include "ui/picture_widget.h"

namespace diffraction::ui::accessibility {

namespace {

class HeightSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit HeightSlider(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return heightOf(slider()->value()); }
    void setCurrentValue(const QVariant& value) override {
        slider()->setValue(positionOf(value.toInt()));
    }
    QVariant maximumValue() const override { return heightOf(slider()->minimum()); }
    QVariant minimumValue() const override { return heightOf(slider()->maximum()); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    Q_UNUSED(className);
    if (auto* slider = qobject_cast<QSlider*>(object);
        slider && slider->objectName() == QLatin1String("SliderL"))
        return new HeightSlider(slider);
    if (auto* picture = qobject_cast<PictureWidget*>(object))
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    return nullptr;
}

// The ring's width as both margins of the focus frame, and the ring itself, drawn outside the
// widget's rectangle; the widget is left uncovered, so the ring never hides what it marks.
class RingStyle : public QProxyStyle {
public:
    RingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    int width = 2;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_FocusFrame_AboveWidget) return 1;
        if (hint == SH_FocusFrame_Mask && option) {
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(data)) {
                const QRect outer = option->rect;
                mask->region =
                    QRegion(outer) - QRegion(outer.adjusted(width, width, -width, -width));
                return 1;
            }
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element != CE_FocusFrame)
            return QProxyStyle::drawControl(element, option, painter, widget);
        const QRect outer = option->rect;
        const QRegion ring = QRegion(outer) - QRegion(outer.adjusted(width, width, -width, -width));
        painter->setClipRegion(ring, Qt::IntersectClip);
        painter->fillRect(outer, FocusRing::colour());
    }
};

}  // namespace

void installInterfaces() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(interfaceFor);
}

FocusRing::FocusRing(QWidget* window) : QFocusFrame(window), window_(window) {
    auto* style = new RingStyle;
    style->setParent(this);
    style_ = style;
    setStyle(style);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
    follow(QApplication::focusWidget());
}

void FocusRing::setWidth(int width) {
    auto* style = static_cast<RingStyle*>(style_);
    if (style->width == width) return;
    style->width = width;
    QWidget* marked = widget();
    setWidget(nullptr);
    setWidget(marked);
}

int FocusRing::width() const { return static_cast<const RingStyle*>(style_)->width; }

const QColor& FocusRing::colour() {
    static const QColor blue(0x0a, 0x47, 0xb8);
    return blue;
}

void FocusRing::follow(QWidget* focused) {
    setWidget(focused && focused->window() == window_ && focused != window_ ? focused : nullptr);
}

}  // namespace diffraction::ui::accessibility
