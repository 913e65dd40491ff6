// The window's layout and its single-frequency behaviour, driven through its widgets.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>

#include "window_fixture.h"

using namespace fixture;

namespace {

// The casts are tried in turn, and the button one covers push buttons and check boxes alike. A
// slider, progress bar or picture widget matches none and gives a null string, which compares
// equal to the empty text kLayout holds for it. A group box keeps its caption as a title, so it
// needs its own branch.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Every pixel of the image's square from (first, first) to (last, last) has this colour.
bool uniform(const QImage& image, int first, int last, QRgb colour) {
    // Both bounds are inclusive and serve x and y alike, so only squares on the main diagonal can
    // be tested.
    for (int y = first; y <= last; ++y)
        for (int x = first; x <= last; ++x)
            if (image.pixel(x, y) != colour) return false;
    return true;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // A reference to the live state behind the open window: reads give the current values, and a
    // write changes what the next repaint uses.
    diffraction::State& S() { return w->core().S; }
    // Declared outside the slots section, so Qt Test does not run it or start() as tests.
    void setUp() { click(w.get(), "Command1"); }
    void start() { click(w.get(), "Command6"); }

private slots:
    // Qt Test calls this before every test function and data row. openWindow() gives null if the
    // table does not load or the window is not exposed in time; the failed check then keeps the
    // test body from running on a null window.
    void init() {
        w = openWindow();
        QVERIFY(w);
    }
    void cleanup() { w.reset(); }

    // The row's tag is the widget's object name, and the test finds the widget by that tag, so
    // renaming a row changes which widget is checked.
    void controlPlacedAndLabelled_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("text");
        for (const Placed& c : kLayout)
            QTest::newRow(c.name) << (c.inFrame ? QStringLiteral("Frame1") : QString()) << c.twips
                                  << QString::fromUtf8(c.text);
    }
    void controlPlacedAndLabelled() {
        QFETCH(QString, parent);
        QFETCH(QRect, twips);
        QFETCH(QString, text);
        QWidget* c = child(w.get(), QTest::currentDataTag());
        QVERIFY(c);
        // A control outside the frame must be a direct child of the window itself, because
        // geometry() is relative to the parent.
        QCOMPARE(c->parentWidget(), parent.isEmpty() ? w.get() : child(w.get(), "Frame1"));
        // For example, Command1 at twips (510, 450, 1335, 420) must be at pixels (34, 30, 89, 28).
        QCOMPARE(c->geometry(), pixelsOf(twips));
        QCOMPARE(textOf(c), text);
        // Of them all only the second start button, at x 605 beyond the window's edge, is hidden.
        QCOMPARE(c->isVisible(), QByteArray(QTest::currentDataTag()) != "Command5");
    }

    void sliderRange_data() {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tick");
        QTest::newRow("Slider1") << Qt::Horizontal << 1 << 10 << 1 << 1;
        QTest::newRow("SliderY") << Qt::Horizontal << 0 << 100 << 50 << 25;
        QTest::newRow("SliderL") << Qt::Vertical << 0 << 200 << 50 << 10;
    }
    void sliderRange() {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, tick);
        auto* s = child<QSlider>(w.get(), QTest::currentDataTag());
        QVERIFY(s);
        QCOMPARE(s->orientation(), orientation);
        QCOMPARE(s->minimum(), minimum);
        QCOMPARE(s->maximum(), maximum);
        QCOMPARE(s->value(), value);
        QCOMPARE(s->tickInterval(), tick);
        // A new QSlider has no ticks, and the interval checked above would then have no visible
        // effect.
        QVERIFY(s->tickPosition() != QSlider::NoTicks);
        QCOMPARE(s->pageStep(), 5);
        QCOMPARE(s->singleStep(), 1);
        QVERIFY(s->hasTracking());
    }

    void windowAtStart() {
        QCOMPARE(w->windowTitle(), QStringLiteral("дифракция"));
        QCOMPARE(w->size(), QSize(529, 617));
        QCOMPARE(w->minimumSize(), QSize(529, 617));  // and larger as it is resized
        // The centres are whole pixels, so rounding may put them one apart in either direction.
        const QPoint off = w->geometry().center() - w->screen()->availableGeometry().center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, "the window is not centred");

        QCOMPARE(child<QLabel>(w.get(), "Label4")->frameShape(), QFrame::Box);
        QCOMPARE(child<QLabel>(w.get(), "Label8")->frameShape(), QFrame::Box);
        QVERIFY(child<QLabel>(w.get(), "Label1")->wordWrap());
        QVERIFY(!child<QCheckBox>(w.get(), "Check1")->isChecked());
        QVERIFY(child(w.get(), "Command1")->isEnabled());
        auto* bar = child<QProgressBar>(w.get(), "ProgressBar1");
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        for (const char* pic : {"Pic1", "Pic2"})
            QVERIFY2(uniform(shown(w.get(), pic), 0, Surface::kSize - 1, kGrey), pic);
    }

    void setupDrawsSources() {
        setUp();
        QVERIFY(!child(w.get(), "Command1")->isEnabled());
        // The number of sources may differ between runs, so only its range is checked and the loop
        // below follows the actual count.
        QVERIFY(S().KIST >= 1 && S().KIST <= 30);

        const QImage pic1 = shown(w.get(), "Pic1");
        QCOMPARE(differences(pic1, w->core().Pic1), QString());
        const QRgb yellow = qRgb(255, 255, 0);
        for (int k = 1; k <= S().KIST; ++k) {
            // IST counts sources from 1. Column 1 is an offset from XC and column 2 an offset from
            // the frame's top edge at 30. The casts cut the fraction before the offset is added:
            // 70.6 in column 2 gives y = 100.
            const int x = S().XC + static_cast<int>(S().IST(k, 1));
            const int y = static_cast<int>(S().IST(k, 2)) + 30;
            // A disc of radius 3: its centre and the four points 2 pixels away are yellow.
            for (const QPoint d :
                 {QPoint(0, 0), QPoint(2, 0), QPoint(-2, 0), QPoint(0, 2), QPoint(0, -2)})
                QVERIFY2(pic1.pixel(x + d.x(), y + d.y()) == yellow,
                         qPrintable(QStringLiteral("source %1 at (%2, %3)").arg(k).arg(x).arg(y)));
        }
        // The frame of the source plane and grey around it.
        QCOMPARE(pic1.pixel(30, 30), kBlackRgb);
        QCOMPARE(pic1.pixel(230, 230), kBlackRgb);
        QCOMPARE(pic1.pixel(10, 10), kGrey);
        // The screen plane gets its empty frame.
        const QImage pic2 = shown(w.get(), "Pic2");
        QCOMPARE(differences(pic2, w->core().Pic2), QString());
        // The frame's lines lie at 30 and 230, so 31 to 229 is the inside alone.
        QVERIFY(uniform(pic2, 31, 229, kGrey));
        QCOMPARE(pic2.pixel(30, 130), kBlackRgb);
    }

    void startShowsTheField() {
        setUp();
        start();
        const QImage pic2 = shown(w.get(), "Pic2");
        QCOMPARE(differences(pic2, w->core().Pic2), QString());
        QSet<QRgb> colours;
        for (int y = kPatternFirst; y <= kPatternLast; ++y)
            for (int x = kPatternFirst; x <= kPatternLast; ++x) colours.insert(pic2.pixel(x, y));
        // A flat picture or one of a few bands would also match the surface above; the colour
        // count is what shows that a field was drawn.
        QVERIFY2(colours.size() > 100, "the screen plane shows no interference pattern");
        // The pattern covers 30 to 229 and so paints over the left and top lines of the frame.
        // Only the lines at 230 remain to be checked.
        QCOMPARE(pic2.pixel(230, 100), kBlackRgb);  // right edge of the frame
        QCOMPARE(pic2.pixel(100, 230), kBlackRgb);  // bottom edge
        QCOMPARE(pic2.pixel(240, 240), kGrey);
    }

    void drawingStepFromSlider_data() {
        // Both steps divide the 200-pixel pattern square evenly, giving 50 and 20 blocks a side.
        QTest::addColumn<int>("step");
        QTest::newRow("step 4") << 4;
        QTest::newRow("step 10") << 10;
    }
    // Start is not clicked here: moving the slider after setup must by itself compute and paint
    // the field. Both steps differ from the initial value 1, since a slider set to the value it
    // has emits no change.
    void drawingStepFromSlider() {
        QFETCH(int, step);
        setUp();
        child<QSlider>(w.get(), "Slider1")->setValue(step);
        QCOMPARE(child<QLabel>(w.get(), "Label8")->text(), QString::number(step));
        QCOMPARE(int(S().HS), step);
        const QImage pic2 = shown(w.get(), "Pic2");
        QCOMPARE(differences(pic2, w->core().Pic2), QString());
        // The pattern is made of step x step blocks, and neighbouring blocks differ.
        int differing = 0;
        for (int y = kPatternFirst; y <= kPatternLast; ++y)
            for (int x = kPatternFirst; x <= kPatternLast; ++x) {
                // The top left pixel of the block holding (x, y). With step 4, x = 37 is 7 past
                // the first column, 7 % 4 = 3, so bx = 34.
                const int bx = x - (x - kPatternFirst) % step, by = y - (y - kPatternFirst) % step;
                if (pic2.pixel(x, y) != pic2.pixel(bx, by))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) differs from its block at (%3, %4)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(bx)
                                         .arg(by)));
                // At a block's first column the pixel to the left belongs to the previous block. A
                // square of one flat colour passes the check above but leaves this count at zero.
                if (x == bx && x > kPatternFirst && pic2.pixel(x, y) != pic2.pixel(x - 1, y))
                    ++differing;
            }
        QVERIFY2(differing > 0, "the blocks are wider than the step");
    }

    // The brightness repaints, without recomputing, the picture of the last run, whatever the
    // box shows since.
    void brightnessRepaintsTheLastRun_data() {
        QTest::addColumn<bool>("whiteLight");
        QTest::addColumn<bool>("boxChanged");
        QTest::newRow("monochrome run: intensity painter") << false << false;
        QTest::newRow("monochrome run, the box ticked since") << false << true;
        QTest::newRow("white-light run: colour painter") << true << false;
        QTest::newRow("white-light run, the box cleared since") << true << true;
    }
    void brightnessRepaintsTheLastRun() {
        QFETCH(bool, whiteLight);
        QFETCH(bool, boxChanged);
        setUp();
        auto* box = child<QCheckBox>(w.get(), "Check1");
        box->setChecked(whiteLight);
        start();
        if (boxChanged) box->setChecked(!whiteLight);
        const float mean = S().TOTAL_MS, scale = S().MS;
        // A value no computation gives: it survives only if nothing recomputes the field.
        if (whiteLight)
            for (int c = 1; c <= 3; ++c) S().COL(100, 100, c) = 1e9f;
        else
            S().SCR(100, 100, 2) = 1e3f * mean;

        child<QSlider>(w.get(), "SliderY")->setValue(80);
        QCOMPARE(child<QLabel>(w.get(), "Label4")->text(), QStringLiteral("80"));
        QCOMPARE(S().TOTAL_MS, mean);
        QVERIFY(S().MS > scale);
        const QImage pic2 = shown(w.get(), "Pic2");
        QCOMPARE(differences(pic2, w->core().Pic2), QString());
        // At step 1, screen pixel 30 + i shows grid point 1 + i.
        QCOMPARE(pic2.pixel(129, 129), qRgb(255, 255, 255));
    }

    void editsAndTicksDoNothing() {
        setUp();
        start();
        const QImage before = shown(w.get(), "Pic2");
        const float mean = S().TOTAL_MS;
        // The key goes in after the existing "100", which makes the "1005" checked below.
        QTest::keyClicks(child(w.get(), "Text1"), "5");
        click(w.get(), "Check1");
        QVERIFY(child<QCheckBox>(w.get(), "Check1")->isChecked());
        QCOMPARE(shown(w.get(), "Pic2"), before);
        // The second click clears the box again, so the picture is compared after both the tick
        // and its removal.
        click(w.get(), "Check1");
        QCOMPARE(child<QLineEdit>(w.get(), "Text1")->text(), QStringLiteral("1005"));
        QCOMPARE(S().TOTAL_MS, mean);
        QCOMPARE(shown(w.get(), "Pic2"), before);
        QCOMPARE(child<QProgressBar>(w.get(), "ProgressBar1")->value(), 0);
    }

    // What the readout says after the user's steps: "type TEXT" (the field's text replaced, as
    // typed), "enter" (Enter in the field), "start", "tick" (the box clicked), "height VALUE".
    void readoutSays_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("readout");
        const QString sources = QStringLiteral("высота 250 · источников 30");
        const QString start = QStringLiteral("\n— нажмите «Старт»");
        const auto row = [&](const char* name, const QStringList& steps, const char* first,
                             const QString& rest) {
            QTest::newRow(name) << steps << QString::fromUtf8(first) + "\n" + rest;
        };
        row("100", {"start"}, "500 ТГц · λ ≈ 600 нм", sources);
        row("90", {"type 90", "start"}, "450 ТГц · λ ≈ 666 нм", sources);
        row("148", {"type 148", "enter"}, "740 ТГц · λ ≈ 405 нм", sources);
        row("1,5", {"type 1,5", "enter"}, "7,5 ТГц · λ ≈ 39972 нм", sources);
        row("empty", {"type ", "enter"}, "частота 0 — введите число", sources);
        row("-5", {"type -5", "enter"}, "частота 0 — введите число", sources);
        row("1e400", {"start", "type 1e400", "enter"}, "частота слишком велика", sources + start);
        row("white light", {"tick", "start"}, "белый свет, 450–740 ТГц", sources);
        row("a height change", {"start", "height 200"}, "500 ТГц · λ ≈ 600 нм",
            QStringLiteral("высота 200 · источников 30"));
        row("typed, not computed", {"start", "type 90"}, "450 ТГц · λ ≈ 666 нм", sources + start);
        row("ticked, not computed", {"start", "tick"}, "белый свет, 450–740 ТГц", sources + start);
    }
    void readoutSays() {
        QFETCH(QStringList, steps);
        QFETCH(QString, readout);
        ErrorRecorder errors;
        setUp();
        auto* field = child<QLineEdit>(w.get(), "Text1");
        for (const QString& step : steps) {
            if (step.startsWith("type ")) {
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, step.mid(5));
            } else if (step == "enter") {
                QTest::keyClick(field, Qt::Key_Return);
            } else if (step == "start") {
                start();
            } else if (step == "tick") {
                click(w.get(), "Check1");
            } else {
                child<QSlider>(w.get(), "SliderL")->setValue(300 - step.mid(7).toInt());
            }
        }
        QCOMPARE(child<QLabel>(w.get(), "Readout")->text(), readout);
        QCOMPARE(errors.messages.size(), steps.contains("type 1e400") ? 1 : 0);
    }

    void hiddenStartComputesWithoutPainting() {
        setUp();
        const QImage before = shown(w.get(), "Pic2");
        // Setup alone computes no field, so a positive mean after the click can only come from the
        // hidden button.
        QCOMPARE(S().TOTAL_MS, 0.0f);
        // The button is hidden, so click() triggers it directly instead of sending mouse events to
        // a place on the screen.
        child<QPushButton>(w.get(), "Command5")->click();
        QVERIFY(S().TOTAL_MS > 0);
        QCOMPARE(shown(w.get(), "Pic2"), before);
    }

    void errorLeavesWindowWorking() {
        ErrorRecorder errors;
        setUp();
        start();
        const QImage good = shown(w.get(), "Pic2");
        auto* text1 = child<QLineEdit>(w.get(), "Text1");

        // 1e400 is beyond the range of a double, whose largest value is about 1.8e308.
        text1->setText(QStringLiteral("1e400"));
        start();
        // A failed QCOMPARE returns from the test, so the first message is read below only if it
        // exists.
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY2(errors.messages[0].contains(QStringLiteral("1e400")),
                 qPrintable(errors.messages[0]));
        QCOMPARE(errors.parents[0].data(), w.get());
        QVERIFY(w->isVisible());
        QCOMPARE(shown(w.get(), "Pic2"), good);

        text1->setText(QStringLiteral("100"));
        start();
        QCOMPARE(errors.messages.size(), 1);
        // With the sources unchanged, the same frequency must give the identical picture, so the
        // failed run left nothing behind that alters the result.
        QCOMPARE(shown(w.get(), "Pic2"), good);
        QCOMPARE(differences(good, w->core().Pic2), QString());
    }

    void loadFailureReportedWithoutParent() {
        ErrorRecorder errors;
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const QString before = QDir::currentPath();
        // The current folder and the data folders both point to the empty folder, so the table
        // cannot be found through either.
        QVERIFY(QDir::setCurrent(empty.path()));
        MainWindow fresh;
        fresh.core().dataFolders = {std::filesystem::path(empty.path().toStdString())};
        const bool loaded = fresh.loadTable();
        // Restored before the checks, because a failed one returns at once and would leave later
        // tests opening their windows in the wrong folder.
        QDir::setCurrent(before);
        QVERIFY(!loaded);
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY2(errors.messages[0].contains(QStringLiteral("RAD635.DAT")),
                 qPrintable(errors.messages[0]));
        // The window still exists here, so a null pointer means that no parent was passed, not
        // that the parent has since been destroyed.
        QCOMPARE(errors.parents[0].data(), nullptr);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
