// The source plane edited in the window (a click, the keyboard, the menu), the experiment copied
// and opened, and the pictures saved, driven through the window's widgets and actions.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "core/source_plane.h"
#include "ui/arguments.h"
#include "ui/show_window.h"
#include "window_fixture.h"

using namespace fixture;
using diffraction::Point;
using diffraction::SourceList;

Q_DECLARE_METATYPE(SourceList)

namespace {

QString listed(const SourceList& list) {
    QStringList items;
    for (const Point p : list) items << QStringLiteral("%1.%2").arg(p.x).arg(p.y);
    return items.join(QLatin1Char(','));
}

QAction* actionOf(QWidget* window, const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

class ExperimentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    QString sources() { return listed(diffraction::sourcesOf(w->core().S)); }
    PictureWidget* pic1() { return child<PictureWidget>(w.get(), "Pic1"); }
    void preset(const char* name) {
        for (QAction* a : pic1()->actions())
            if (a->text() == QString::fromUtf8(name)) return a->trigger();
        QFAIL(name);
    }

private slots:
    void init() {
        w = openWindow();
        QVERIFY(w);
    }
    void cleanup() { w.reset(); }

    // A click at a point of the widget, at the window's factor 1 and 2: the picture pixel under
    // it decides (its plane point is the pixel less 30).
    void clicksEditTheSourcePlane_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QPoint>("at");  // in picture pixels
        QTest::addColumn<QString>("after");
        QTest::newRow("between points, factor 1")
            << 1.0 << QPoint(30 + 101, 30 + 99) << "90.100,100.100,110.100";
        QTest::newRow("on a disc's edge, factor 1")
            << 1.0 << QPoint(30 + 93, 30 + 101) << "110.100";
        QTest::newRow("outside the grid, factor 1")
            << 1.0 << QPoint(30 + 10, 130) << "90.100,110.100";
        QTest::newRow("between points, factor 2")
            << 2.0 << QPoint(30 + 21, 30 + 181) << "20.180,90.100,110.100";
        QTest::newRow("on a disc, factor 2") << 2.0 << QPoint(30 + 110, 130) << "90.100";
    }
    void clicksEditTheSourcePlane() {
        QFETCH(double, factor);
        QFETCH(QPoint, at);
        QFETCH(QString, after);
        w->resize(diffraction::ui::layout::windowSize(factor));
        QCOMPARE(pic1()->width(), qRound(264 * factor));
        click(w.get(), "Command1");
        preset("Два источника, 20");
        QCOMPARE(sources(), QStringLiteral("90.100,110.100"));
        // The middle of the widget's block that shows that picture pixel.
        const QPoint widgetPoint(qFloor((at.x() + 0.5) * factor), qFloor((at.y() + 0.5) * factor));
        QCOMPARE(pic1()->picturePixel(widgetPoint), at);
        QTest::mouseClick(pic1(), Qt::LeftButton, {}, widgetPoint);
        QCOMPARE(sources(), after);
        QCOMPARE(differences(pic1()->image(), w->core().Pic1), QString());
    }

    // The arrows move the cursor, Space toggles under it; the cursor is drawn over the widget,
    // never into Pic1's own picture.
    void keyboardCursor() {
        click(w.get(), "Command1");
        preset("Убрать все");
        pic1()->setFocus();
        QVERIFY(pic1()->hasFocus());
        QTest::keyClick(pic1(), Qt::Key_Right);
        QTest::keyClick(pic1(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(pic1()->cursor().at, (Point{102, 120}));
        QTest::keyClick(pic1(), Qt::Key_Space);
        QCOMPARE(sources(), QStringLiteral("102.120"));
        const auto heard = [&] {
            return child<QLabel>(w.get(), "Readout")->accessibleDescription();
        };
        QCOMPARE(heard(), QStringLiteral("курсор: 102, 120, источник"));
        QTest::keyClick(pic1(), Qt::Key_Up);
        QCOMPARE(heard(), QStringLiteral("курсор: 102, 118, пусто"));
        QTest::keyClick(pic1(), Qt::Key_Down);
        for (int k = 0; k < 20; ++k) QTest::keyClick(pic1(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(pic1()->cursor().at, (Point{20, 120}));
        QTest::keyClick(pic1(), Qt::Key_Space);
        QCOMPARE(sources(), QStringLiteral("20.120,102.120"));
        QTest::keyClick(pic1(), Qt::Key_Space);
        QCOMPARE(sources(), QStringLiteral("102.120"));

        QCOMPARE(differences(pic1()->image(), w->core().Pic1), QString());
        const QImage drawn = shown(w.get(), "Pic1");
        const diffraction::CursorSquare square = diffraction::cursorSquare(pic1()->cursor().at);
        int outside = 0, inside = 0;
        for (int y = 0; y < 264; ++y)
            for (int x = 0; x < 264; ++x) {
                const bool differs = drawn.pixel(x, y) != rgbOf(w->core().Pic1.Point(x, y));
                const bool in = x >= square.left && x < square.left + square.side &&
                                y >= square.top && y < square.top + square.side;
                (in ? inside : outside) += differs;
            }
        QCOMPARE(outside, 0);
        QVERIFY(inside > 20);
        pic2()->setFocus();
        QCOMPARE(differences(shown(w.get(), "Pic1"), w->core().Pic1), QString());
    }
    PictureWidget* pic2() { return child<PictureWidget>(w.get(), "Pic2"); }

    // The menu's entries, in Russian and in order, and each preset's sources; before setup a
    // preset does the setup with its set.
    void presetMenu() {
        QStringList texts;
        for (QAction* a : pic1()->actions())
            if (!a->isSeparator()) texts << a->text();
        QStringList want;
        for (const auto& p : diffraction::presets()) want << QString::fromUtf8(p.name);
        want << QStringLiteral("Копировать опыт") << QStringLiteral("Сохранить картинку…");
        QCOMPARE(texts, want);
        QCOMPARE(pic1()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(pic1()->accessibleName(), QStringLiteral("Плоскость источников"));
        // Shift+F10 opens each plane's menu from the keyboard, as the menu key does.
        for (QWidget* plane : {static_cast<QWidget*>(pic1()), static_cast<QWidget*>(pic2())}) {
            QStringList shown;
            QTimer::singleShot(0, [&] {
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    for (QAction* a : menu->actions())
                        if (!a->isSeparator()) shown << a->text();
                    menu->close();
                }
            });
            QTest::keyClick(plane, Qt::Key_F10, Qt::ShiftModifier);
            QVERIFY2(!shown.isEmpty(), qPrintable(plane->objectName()));
            QCOMPARE(shown.last(), QStringLiteral("Сохранить картинку…"));
        }

        preset("Решётка: 3 через 20");
        QVERIFY(!child(w.get(), "Command1")->isEnabled());
        QCOMPARE(sources(), QStringLiteral("80.100,100.100,120.100"));
        QVERIFY2(w->core().S.TOTAL_MS > 0, "computed at once");
        preset("Кольцо");
        QCOMPARE(w->core().S.KIST, 12);
        QCOMPARE(differences(pic1()->image(), w->core().Pic1), QString());
        QCOMPARE(differences(pic2()->image(), w->core().Pic2), QString());
    }

    void the61stIsRefusedInTheReadout() {
        QStringList points;
        for (int k = 0; k < 60; ++k) points << QStringLiteral("%1.100").arg(20 + 2 * k);
        w->openExperiment(("v1_st=10_s=" + points.join(QLatin1Char(','))).toStdString());
        QCOMPARE(w->core().S.KIST, 60);
        QTest::mouseClick(pic1(), Qt::LeftButton, {}, QPoint(130, 200));
        QCOMPARE(w->core().S.KIST, 60);
        QVERIFY(child<QLabel>(w.get(), "Readout")->text().contains(QStringLiteral("60")));
        // Показ shows the numbers alone, as large as they fit: the refusal stays in the window.
        w->openShow(false);
        QVERIFY(w->showWindow());
        QCOMPARE(w->showWindow()->accessibleDescription(),
                 QStringLiteral("500 ТГц · λ ≈ 600 нм · высота 250 · источников 60"));
    }

    void copyAndOpenTheExperiment() {
        ErrorRecorder errors;
        w->openExperiment("v1_f=90_h=200_st=4_b=70_w=0_s=90.100,110.100");
        QCOMPARE(child<QLineEdit>(w.get(), "Text1")->text(), QStringLiteral("90"));
        QCOMPARE(child<QSlider>(w.get(), "SliderL")->value(), 100);
        QCOMPARE(child<QSlider>(w.get(), "Slider1")->value(), 4);
        QCOMPARE(child<QSlider>(w.get(), "SliderY")->value(), 70);
        QCOMPARE(child<QLabel>(w.get(), "Label8")->text(), QStringLiteral("4"));
        QCOMPARE(sources(), QStringLiteral("90.100,110.100"));
        child<QCheckBox>(w.get(), "Check1")->setChecked(true);
        actionOf(w.get(), "CopyExperiment")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("v1_f=90_h=200_st=4_b=70_w=1_s=90.100,110.100"));

        const QImage before = pic2()->image();
        w->openExperiment("v1_s=100.100_f=1e999");
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY(errors.messages[0].contains(QStringLiteral("частота «1e999»")));
        QCOMPARE(sources(), QStringLiteral("90.100,110.100"));
        QCOMPARE(pic2()->image(), before);
    }

    void experimentOnTheCommandLine() {
        using diffraction::ui::parseArguments;
        QCOMPARE(QString::fromStdString(parseArguments({"--experiment", "v1_s=90.100"}).experiment),
                 QStringLiteral("v1_s=90.100"));
        QCOMPARE(QString::fromStdString(parseArguments({"--experiment=v1_w=1"}).experiment),
                 QStringLiteral("v1_w=1"));
        QVERIFY(!parseArguments({"--experiment"}).error.empty());
        QVERIFY(!parseArguments({"--experiment", "v1", "--experiment", "v1"}).error.empty());
        QVERIFY(QString::fromStdString(diffraction::ui::usage()).contains("--experiment ТЕКСТ"));
    }

    // Ctrl+S saves the screen plane where the dialog says, suggesting the Pictures folder; the
    // file read back by Qt's own reader: 800 x 800, each pixel a 4 x 4 block, with both chunks.
    void savePictures() {
        QTemporaryDir dir;
        QString suggested;
        w->chooseSavePath = [&](const QString& s) {
            suggested = s;
            return dir.filePath(QStringLiteral("saved.png"));
        };
        w->openExperiment("v1_st=3_s=90.100,110.100");
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QDir(folder).exists()) folder = QDir::homePath();
        QCOMPARE(suggested,
                 QDir(folder).filePath(QStringLiteral("дифракция-500ТГц-высота250.png")));
        for (const char* plane : {"Pic2", "Pic1"}) {
            const QImage image(dir.filePath(QStringLiteral("saved.png")));
            QCOMPARE(image.size(), QSize(800, 800));
            const Surface& s = plane == std::string_view("Pic2") ? w->core().Pic2 : w->core().Pic1;
            int wrong = 0;
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 800; ++x)
                    wrong += image.pixel(x, y) != rgbOf(s.Point(30 + x / 4, 30 + y / 4));
            QCOMPARE(wrong, 0);
            QCOMPARE(image.text(QStringLiteral("Experiment")),
                     QStringLiteral("v1_f=100_h=250_st=3_b=50_w=0_s=90.100,110.100"));
            QVERIFY(image.text(QStringLiteral("Description"))
                        .contains(QStringLiteral("Источников 2: (90, 100), (110, 100)")));
            actionOf(w.get(), "SaveSources")->trigger();
        }
        QCOMPARE(suggested, QDir(folder).filePath(QStringLiteral("дифракция-источники-2.png")));
        QCOMPARE(actionOf(w.get(), "SaveScreen")->text(), QStringLiteral("Сохранить картинку…"));
        QVERIFY(pic2()->actions().contains(actionOf(w.get(), "SaveScreen")));
    }
};

QTEST_MAIN(ExperimentsTest)
#include "experiments_test.moc"
