// Показ and the help in the real window on a screen with a window manager (run under
// tests/system/under_openbox.sh at the projectors' sizes): what the class sees on the screen.
#include <cstdlib>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTextBrowser>
#include <QTextDocument>

#include "ui/frame_extents.h"
#include "ui/show_window.h"
#include "window_fixture.h"

using namespace fixture;
using diffraction::ui::ShowWindow;

namespace {

// Empty when every screen pixel of the rectangle (in the screen's pixels) shows pattern pixel
// (30 + ⌊x · 200 / side⌋, 30 + ⌊y · 200 / side⌋) of the plane's picture, else the first that
// does not.
QString blocksOf(const QImage& screen, const QRect& r, const QImage& picture) {
    if (r.width() != r.height() || r.isEmpty()) return QStringLiteral("not a square");
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const QRgb want = picture.pixel(30 + x * 200 / r.width(), 30 + y * 200 / r.height());
            if (screen.pixel(r.x() + x, r.y() + y) != want)
                return QStringLiteral("(%1, %2) of the pattern").arg(x).arg(y);
        }
    return {};
}

}  // namespace

class ShowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    QScreen* screen() { return w->screen(); }
    QImage onScreen() {
        return screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    ShowWindow* opened() {
        ShowWindow* s = w->showWindow();
        if (!s || !QTest::qWaitForWindowExposed(s)) return nullptr;
        // The window manager gives it the whole screen.
        if (!QTest::qWaitFor([&] { return s->geometry() == screen()->geometry(); }, 3000))
            return nullptr;
        QTest::qWait(200);
        return s;
    }
    // The window stands still for a moment: 20 looks, 10 ms or more apart.
    bool standsStill() {
        QRect last;
        int still = 0;
        return QTest::qWaitFor(
            [&] {
                still = w->geometry() == last ? still + 1 : 0;
                last = w->geometry();
                return still >= 20;
            },
            10000);
    }
    void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(to, k, m);
        QTest::qWait(50);
    }

private slots:
    void init() {
        w = openWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(standsStill());
        click(w.get(), "Command1");
        click(w.get(), "Command6");
    }
    void cleanup() { w.reset(); }

    // F5 shows the screen plane's pattern alone, centred, at least 90 % of the screen's height,
    // each picture pixel a block of whole screen pixels, the readout beneath; the keys of a
    // lesson act at once; Shift+F5 shows both planes; Esc returns to the window as it was.
    void showFillsTheScreen() {
        const QRect geometry = w->geometry(), frame = w->frameGeometry();
        const QRect area = screen()->geometry();
        key(w.get(), Qt::Key_F5);
        ShowWindow* s = opened();
        QVERIFY(s);
        const QRect pattern = s->screenRect();
        QVERIFY2(pattern.height() >= 0.9 * area.height(),
                 qPrintable(QString::number(pattern.height())));
        // Centred: as much room on the left as on the right, to a pixel.
        QVERIFY(std::abs(pattern.left() - (area.width() - 1 - pattern.right())) <= 1);
        QCOMPARE(blocksOf(onScreen(), pattern, child<PictureWidget>(w.get(), "Pic2")->image()),
                 QString());
        QVERIFY(s->readoutRect().top() > pattern.bottom());
        QCOMPARE(s->accessibleDescription(),
                 QStringLiteral("500 ТГц · λ ≈ 600 нм · высота 250 · источников 30"));
        QVERIFY(s->readoutRect().bottom() <= area.bottom());

        const struct {
            Qt::Key key;
            const char* slider;
            int value;
        } moves[] = {{Qt::Key_Up, "SliderL", 45},
                     {Qt::Key_Down, "SliderL", 50},
                     {Qt::Key_Right, "SliderY", 55},
                     {Qt::Key_Left, "SliderY", 50}};
        for (const auto& m : moves) {
            const QImage before = child<PictureWidget>(w.get(), "Pic2")->image();
            key(s, m.key);
            QCOMPARE(child<QSlider>(w.get(), m.slider)->value(), m.value);
            QVERIFY2(child<PictureWidget>(w.get(), "Pic2")->image() != before, m.slider);
            QCOMPARE(blocksOf(onScreen(), pattern, child<PictureWidget>(w.get(), "Pic2")->image()),
                     QString());
        }
        QVERIFY(s->accessibleDescription().contains(QStringLiteral("высота 250")));
        key(s, Qt::Key_Space);
        QVERIFY(child<QCheckBox>(w.get(), "Check1")->isChecked());
        QCOMPARE(child<QProgressBar>(w.get(), "ProgressBar1")->value(), 291);
        QVERIFY(s->accessibleDescription().startsWith(QStringLiteral("белый свет")));
        child<QSlider>(w.get(), "SliderY")->setValue(70);  // the box's change is computed
        key(s, Qt::Key_Return);
        QCOMPARE(w->core().S.TOTAL_MS > 0, true);

        key(s, Qt::Key_F5, Qt::ShiftModifier);
        QVERIFY(s->bothPlanes());
        QCOMPARE(s->sourcesRect().size(), s->screenRect().size());
        QVERIFY(s->sourcesRect().right() < s->screenRect().left());
        const QImage both = onScreen();
        QCOMPARE(blocksOf(both, s->sourcesRect(), child<PictureWidget>(w.get(), "Pic1")->image()),
                 QString());
        QCOMPARE(blocksOf(both, s->screenRect(), child<PictureWidget>(w.get(), "Pic2")->image()),
                 QString());

        key(s, Qt::Key_Escape);
        QVERIFY(!w->showWindow());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_COMPARE_WITH_TIMEOUT(w->geometry(), geometry, 3000);
        QCOMPARE(w->frameGeometry(), frame);
        QCOMPARE(w->windowState(), Qt::WindowNoState);
    }

    // The window opens centred on the screen, frame and all, and wholly on it, at factor 1 and
    // at the factor that fits, however late the manager announces the frame: each opening is
    // another chance for the manager to be late.
    void opensCentred() {
        for (const bool fit : {false, true})
            for (int i = 0; i < 4; ++i) {
                w = std::make_unique<MainWindow>();
                if (fit) w->setFittingScale();
                QVERIFY(w->loadTable());
                w->show();
                QVERIFY(QTest::qWaitForWindowActive(w.get()));
                QVERIFY(standsStill());
                const std::optional<QMargins> frame = diffraction::ui::announcedFrame(*w);
                QVERIFY(frame);
                const QRect outer = w->geometry().marginsAdded(*frame);
                const QRect area = screen()->availableGeometry();
                const QString where = QStringLiteral("%1 %2, %3,%4 %5x%6")
                                          .arg(fit ? "fit" : "1")
                                          .arg(i)
                                          .arg(outer.x())
                                          .arg(outer.y())
                                          .arg(outer.width())
                                          .arg(outer.height());
                QVERIFY2(area.contains(outer), qPrintable(where));
                QVERIFY2(std::abs(outer.left() - area.left() - (area.right() - outer.right())) <= 1,
                         qPrintable(where));
                QVERIFY2(std::abs(outer.top() - area.top() - (area.bottom() - outer.bottom())) <= 1,
                         qPrintable(where));
            }
    }

    // Shift+F5 from the window, a double click on the screen plane, F5 to end.
    void otherWaysInAndOut() {
        key(w.get(), Qt::Key_F5, Qt::ShiftModifier);
        ShowWindow* s = opened();
        QVERIFY(s);
        QVERIFY(s->bothPlanes());
        key(s, Qt::Key_F5);
        QVERIFY(!w->showWindow());
        QTest::mouseDClick(child(w.get(), "Pic2"), Qt::LeftButton);
        s = opened();
        QVERIFY(s);
        QVERIFY(!s->bothPlanes());
        QTest::mouseDClick(s, Qt::LeftButton);
        QVERIFY(!w->showWindow());
        click(w.get(), "Show");
        QVERIFY(opened());
    }

    // F1 and «Справка (F1)» open «Справка — дифракция» with the teacher's guide, docs/guide.md,
    // as its source reads; Esc closes it.
    void helpShowsTheGuide() {
        key(w.get(), Qt::Key_F1);
        auto* help = qobject_cast<QTextBrowser*>(w->helpWindow());
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка — дифракция"));
        QFile source(QStringLiteral(DIFFRACTION_SOURCE_DIR "/docs/guide.md"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QTextDocument guide;
        guide.setMarkdown(QString::fromUtf8(source.readAll()));
        QCOMPARE(help->document()->toPlainText(), guide.toPlainText());
        for (const char* keyName : {"F5", "Shift+F5", "F1", "F11", "Esc", "Пробел", "Enter"})
            QVERIFY2(guide.toPlainText().contains(QString::fromUtf8(keyName)), keyName);
        key(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        click(w.get(), "Help");
        QVERIFY(help->isVisible());
    }
};

QTEST_MAIN(ShowTest)
#include "show_test.moc"
