// What assistive technology reads from the window, through Qt's accessibility interfaces as a
// screen reader's bridge reads them: each control's role, name, value and description, the
// keyboard's presses and the focus mark. (Offscreen, Qt sends no accessibility events: the
// AT-SPI test, atspi_test.py, reads those.)
#include <cmath>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

#include "ui/accessibility.h"
#include "window_fixture.h"

using namespace fixture;

namespace {

QAccessibleInterface* accessible(QWidget* window, const char* name) {
    return QAccessible::queryAccessibleInterface(child(window, name));
}

// WCAG's relative luminance and contrast ratio.
double luminance(QColor c) {
    const auto channel = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    ErrorRecorder errors;

private slots:
    void init() {
        w = openWindow();
        QVERIFY(w);
    }
    void cleanup() { w.reset(); }

    // Every control and picture by its role, its name from its visible caption, its value and
    // its description, as the window opens.
    void everyControlNamed_data() {
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");  // current, minimum, maximum; invalid: no value
        QTest::addColumn<QString>("description");
        const QVariant none;
        const auto range = [](int value, int minimum, int maximum) {
            return QVariant(QVariantList{value, minimum, maximum});
        };
        QTest::newRow("Command1") << QAccessible::Button << "Установка" << none << "";
        QTest::newRow("Frame1") << QAccessible::Grouping << "Настройки" << none << "";
        QTest::newRow("Text1") << QAccessible::EditableText << "Частота излучения" << none << "";
        QTest::newRow("SliderY") << QAccessible::Slider << "Яркость" << range(50, 0, 100) << "";
        QTest::newRow("Slider1") << QAccessible::Slider << "шаг рисования" << range(1, 1, 10) << "";
        QTest::newRow("SliderL") << QAccessible::Slider << "Высота" << range(250, 100, 300) << "";
        QTest::newRow("Command6") << QAccessible::Button << "Старт" << none << "";
        QTest::newRow("Check1") << QAccessible::CheckBox << "белый цвет" << none << "";
        QTest::newRow("ProgressBar1")
            << QAccessible::ProgressBar << "ход расчёта белого света" << range(0, 0, 100) << "";
        QTest::newRow("Command4") << QAccessible::Button << "Стоп" << none << "";
        QTest::newRow("Pic1") << QAccessible::Graphic << "Плоскость источников" << none
                              << "плоскость источников: пусто. " +
                                     QString::fromStdString(diffraction::sourcePlaneKeys());
        QTest::newRow("Pic2") << QAccessible::Graphic << "Плоскость экрана" << none
                              << "плоскость экрана: пусто";
        QTest::newRow("Show") << QAccessible::Button << "Показ (F5)" << none << "";
        QTest::newRow("Help") << QAccessible::Button << "Справка (F1)" << none << "";
        // The readout's name is its text.
        QTest::newRow("Readout") << QAccessible::StaticText
                                 << "500 ТГц · λ ≈ 600 нм\nвысота 250\nсначала «Установка»" << none
                                 << "";
        QTest::newRow("Label4") << QAccessible::StaticText << "50" << none << "";
        QTest::newRow("Label8") << QAccessible::StaticText << "1" << none << "";
    }
    void everyControlNamed() {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, description);
        QAccessibleInterface* a = accessible(w.get(), QTest::currentDataTag());
        QVERIFY(a && a->isValid());
        QCOMPARE(a->role(), role);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Description), description);
        QAccessibleValueInterface* v = a->valueInterface();
        QCOMPARE(v != nullptr, value.isValid());
        if (v) {
            const QVariantList want = value.toList();
            QCOMPARE(v->currentValue().toInt(), want[0].toInt());
            QCOMPARE(v->minimumValue().toInt(), want[1].toInt());
            QCOMPARE(v->maximumValue().toInt(), want[2].toInt());
        }
        QVERIFY(!a->state().invisible);
    }

    // The caption of a field or slider is its label for assistive technology too.
    void captionsLabelTheirControls_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("Text1") << "Label1";
        QTest::newRow("SliderY") << "Label2";
        QTest::newRow("Slider1") << "Label3";
        QTest::newRow("SliderL") << "Label5";
    }
    void captionsLabelTheirControls() {
        QFETCH(QString, caption);
        const auto labels =
            accessible(w.get(), QTest::currentDataTag())->relations(QAccessible::Label);
        QStringList names;  // and the frame, for the controls inside it
        for (const auto& label : labels) names << label.first->object()->objectName();
        QVERIFY2(names.contains(caption), qPrintable(names.join(' ')));
    }

    // The height reads and sets in its own units; the slider keeps the position, which is what
    // the program reads.
    void heightInItsUnits() {
        auto* slider = child<QSlider>(w.get(), "SliderL");
        QAccessibleValueInterface* height = accessible(w.get(), "SliderL")->valueInterface();
        height->setCurrentValue(200);
        QCOMPARE(slider->value(), 100);
        QCOMPARE(w->SliderL(), 100);
        slider->setValue(0);
        QCOMPARE(height->currentValue().toInt(), 300);
        QCOMPARE(height->minimumStepSize().toInt(), 1);
    }

    // After each handler the pictures' descriptions say what they show; the progress bar has
    // counted the white-light steps.
    void picturesDescribeWhatTheyShow() {
        click(w.get(), "Command1");
        QVERIFY(accessible(w.get(), "Pic1")
                    ->text(QAccessible::Description)
                    .startsWith(QStringLiteral("плоскость источников: 3")));
        click(w.get(), "Command6");
        QCOMPARE(accessible(w.get(), "Pic2")->text(QAccessible::Description),
                 QStringLiteral("плоскость экрана: 500 ТГц, высота 250, шаг 1"));
        click(w.get(), "Check1");
        click(w.get(), "Command6");
        QCOMPARE(accessible(w.get(), "Pic2")->text(QAccessible::Description),
                 QStringLiteral("плоскость экрана: белый свет, 450–740 ТГц, высота 250, шаг 1"));
        QAccessibleValueInterface* bar = accessible(w.get(), "ProgressBar1")->valueInterface();
        QCOMPARE(bar->currentValue().toInt(), 291);
        QCOMPARE(bar->maximumValue().toInt(), 291);
    }

    // A run's end and a failure are told through the readout's description.
    void runEndAndFailureAnnounced() {
        auto* readout = child<QLabel>(w.get(), "Readout");
        click(w.get(), "Command1");
        click(w.get(), "Command6");
        QCOMPARE(QAccessible::queryAccessibleInterface(readout)->text(QAccessible::Description),
                 QStringLiteral("Расчёт окончен, плоскость экрана: 500 ТГц, высота 250, шаг 1."));
        child<QLineEdit>(w.get(), "Text1")->setText(QStringLiteral("1e400"));
        click(w.get(), "Command6");
        QCOMPARE(errors.messages.size(), 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(readout)->text(QAccessible::Description),
                 "Ошибка: " + errors.messages.front());
    }

    // Space and Enter press the focused button; «Установка» hands the focus to «Старт».
    void keyboardPressesButtons() {
        QWidget* command1 = child(w.get(), "Command1");
        command1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(command1, Qt::Key_Space);
        QVERIFY(!command1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), child(w.get(), "Command6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(accessible(w.get(), "Pic2")->text(QAccessible::Description),
                 QStringLiteral("плоскость экрана: 500 ТГц, высота 250, шаг 1"));
        auto* command4 = child<QPushButton>(w.get(), "Command4");
        command4->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(command4, &QPushButton::clicked);
        QTest::keyClick(command4, Qt::Key_Enter);  // the keypad's
        QCOMPARE(pressed.count(), 1);
    }

    // The focused control has a ring at least 2 pixels wide just outside its edges, at least
    // 3 : 1 against the window's background; the control it left has none.
    void focusMarkOnEveryControl() {
        const QColor ring = diffraction::ui::accessibility::FocusRing::colour();
        const QColor background = w->palette().color(QPalette::Window);
        QVERIFY2(contrast(ring, background) >= 3,
                 qPrintable(QString::number(contrast(ring, background))));
        QWidget* before = nullptr;
        for (const char* name : {"Command1", "Text1", "SliderY", "Slider1", "SliderL", "Command6",
                                 "Check1", "Command4", "Show", "Help", "Pic1", "Pic2"}) {
            QWidget* control = child(w.get(), name);
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            const QImage shot = w->grab().toImage();
            const auto ringAround = [&](QWidget* c) {
                const QRect r(c->mapTo(w.get(), QPoint()), c->size());
                const QPoint outside[] = {
                    {r.left() - 1, r.center().y()},   {r.left() - 2, r.center().y()},
                    {r.right() + 1, r.center().y()},  {r.right() + 2, r.center().y()},
                    {r.center().x(), r.top() - 1},    {r.center().x(), r.top() - 2},
                    {r.center().x(), r.bottom() + 1}, {r.center().x(), r.bottom() + 2}};
                for (QPoint p : outside)
                    if (shot.pixelColor(p) != ring) return false;
                return true;
            };
            QVERIFY2(ringAround(control), name);
            if (before) QVERIFY2(!ringAround(before), before->objectName().toLatin1());
            before = control;
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
