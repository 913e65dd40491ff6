// White-light runs and what happens during their event processing: a stop, a nested run, a close.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "core/work_space.h"

#include "window_fixture.h"

using namespace fixture;

namespace {

// The progress bar shows F - 450 + 1 just before each step's event processing: 1, 6, ..., 291.
int progressOf(int F) { return F - 450 + 1; }

// Runs `action` once, during the event processing of the step whose progress first reaches
// `value`: the action is posted there, and the run's DoEvents delivers it.
void duringStep(MainWindow* w, int value, std::function<void()> action) {
    auto* bar = child<QProgressBar>(w, "ProgressBar1");
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &QProgressBar::valueChanged, w, [=](int v) {
        if (v != value) return;
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(w, action, Qt::QueuedConnection);
    });
}

// A window after "Установка", at the given drawing step, with white light ticked.
std::unique_ptr<MainWindow> whiteLightWindow(int step) {
    auto w = openWindow();
    if (!w) return nullptr;
    click(w.get(), "Command1");
    child<QSlider>(w.get(), "Slider1")->setValue(step);
    child<QCheckBox>(w.get(), "Check1")->setChecked(true);
    return w;
}

// Pic2 and PicBUF of an undisturbed white-light run at this step.
struct Reference {
    Surface screen, buffer;
};
Reference referenceRun(int step) {
    auto w = whiteLightWindow(step);
    if (!w) return {};
    click(w.get(), "Command6");
    Reference r{w->core().Pic2, w->core().PicBUF};
    r.screen.onRefresh = r.buffer.onRefresh = nullptr;  // the copies must not call the window
    return r;
}

// Alternating Up and Down presses on a slider, as a key held down sends them: each press is
// posted while the one before it is delivered, so it arrives during the run that one started.
// Records how many runs are on the stack at each press, and where the stack stands.
struct HeldKey : QObject {
    MainWindow* window;
    QWidget* slider;
    int presses = 0, toSend, deepest = 0;
    std::vector<std::uintptr_t> stackAtDepth;
    HeldKey(MainWindow* w, QWidget* s, int count) : window(w), slider(s), toSend(count) {
        slider->installEventFilter(this);
    }
    void press() {
        if (toSend == 0) return;
        const auto arrow = toSend-- % 2 ? Qt::Key_Down : Qt::Key_Up;
        QCoreApplication::postEvent(slider, new QKeyEvent(QEvent::KeyPress, arrow, Qt::NoModifier));
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        ++presses;
        const int depth = window->core().runDepth();
        deepest = std::max(deepest, depth);
        volatile char probe = 0;
        if (std::size_t(depth) >= stackAtDepth.size()) stackAtDepth.resize(depth + 1);
        stackAtDepth[depth] = reinterpret_cast<std::uintptr_t>(&probe);
        press();
        return false;
    }
};

}  // namespace

class WhiteLightTest : public QObject {
    Q_OBJECT

private slots:
    void stopDuringRun_data() {
        QTest::addColumn<int>("stopAtF");  // 0: no stop
        QTest::addColumn<bool>("painterStops");
        QTest::newRow("no stop") << 0 << false;
        QTest::newRow("stop at F 455 is cleared by the next field") << 455 << false;
        QTest::newRow("stop at F 740 reaches the colour painter") << 740 << true;
    }
    void stopDuringRun() {
        QFETCH(int, stopAtF);
        QFETCH(bool, painterStops);
        constexpr int step = 5;
        const Reference reference = referenceRun(step);
        auto w = whiteLightWindow(step);
        QVERIFY(w);
        if (stopAtF) duringStep(w.get(), progressOf(stopAtF), [&] { click(w.get(), "Command4"); });

        click(w.get(), "Command6");
        const auto& S = w->core().S;
        QCOMPARE(S.F, 745.0f);
        QCOMPARE(int(S.STP), painterStops ? 1 : 0);
        auto* bar = child<QProgressBar>(w.get(), "ProgressBar1");
        QCOMPARE(bar->maximum(), 291);
        QCOMPARE(bar->value(), 291);
        QCOMPARE(child<QLineEdit>(w.get(), "Text1")->text(), QStringLiteral("148"));
        const QImage pic2 = shown(w.get(), "Pic2");
        QCOMPARE(differences(pic2, w->core().Pic2), QString());

        if (!painterStops) {
            QCOMPARE(differences(w->core().Pic2, reference.screen), QString());
            return;
        }
        // The colour painter stopped after its first column, which the copy from pixel 1 leaves
        // out: the pattern square stays grey inside the frame's right and bottom edges.
        for (int y = 31; y <= 229; ++y)
            for (int x = 31; x <= 229; ++x)
                QVERIFY2(pic2.pixel(x, y) == kGrey,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        QCOMPARE(pic2.pixel(230, 100), kBlackRgb);
        // That first column was painted from the complete colour sums, as the full run paints it.
        const Surface& buffer = w->core().PicBUF;
        for (int y = 0; y <= 200 / step; ++y) {
            QCOMPARE(buffer.Point(0, y), reference.buffer.Point(0, y));
            QCOMPARE(buffer.Point(1, y), diffraction::kBackground);
        }
        QVERIFY(buffer.Point(0, 0) != diffraction::kBackground);
    }

    void nestedRunEndsOuter_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("nestedStep");
        QTest::newRow("Slider1 moved to 10") << "Slider1" << 10;
        QTest::newRow("Старт pressed again") << "Command6" << 5;
    }
    void nestedRunEndsOuter() {
        QFETCH(QString, trigger);
        QFETCH(int, nestedStep);
        const Reference reference = referenceRun(nestedStep);
        auto w = whiteLightWindow(5);
        QVERIFY(w);
        QStringList frequencies;
        connect(child<QLineEdit>(w.get(), "Text1"), &QLineEdit::textChanged, this,
                [&](const QString& t) { frequencies << t; });
        // During the outer run's second step (F = 455).
        duringStep(w.get(), progressOf(455), [&] {
            if (trigger == "Slider1")
                child<QSlider>(w.get(), "Slider1")->setValue(10);
            else
                click(w.get(), "Command6");
        });

        click(w.get(), "Command6");
        const auto& S = w->core().S;
        // The nested run left F at 745; the outer loop stepped it once more and ended.
        QCOMPARE(S.F, 750.0f);
        QCOMPARE(int(S.HS), nestedStep);
        QCOMPARE(child<QLabel>(w.get(), "Label8")->text(), QString::number(nestedStep));
        // Two outer steps, then the whole nested run, then nothing more.
        QCOMPARE(frequencies.size(), 2 + 59);
        QCOMPARE(frequencies.mid(0, 3), (QStringList{"90", "91", "90"}));
        QCOMPARE(frequencies.last(), QStringLiteral("148"));
        // The outer run painted last, from the sums the nested run left: the nested run's picture.
        QCOMPARE(differences(shown(w.get(), "Pic2"), w->core().Pic2), QString());
        QCOMPARE(differences(w->core().Pic2, reference.screen), QString());
    }

    // An arrow key held down on the height slider, or a long drag on a slow machine: every
    // change that arrives while a white-light run processes events starts a run nested inside
    // it, down to the bound; there the changes are remembered as one run, started when the run
    // at the bound ends.
    void heldHeightKey() {
        constexpr int step = 10, changes = 10000;
        ErrorRecorder errors;
        auto w = whiteLightWindow(step);
        QVERIFY(w);
        auto* height = child<QSlider>(w.get(), "SliderL");
        const int startHeight = height->value();
        int heightChanges = 0;
        connect(height, &QSlider::valueChanged, this, [&] { ++heightChanges; });
        HeldKey key(w.get(), height, changes);

        key.press();
        click(w.get(), "Command6");
        // Until the presses stop coming: each pass of the main loop starts the next chain.
        for (int idle = 0; key.presses < changes && idle < 100;) {
            const int before = key.presses;
            QCoreApplication::processEvents();
            idle = key.presses == before ? idle + 1 : 0;
        }
        QCoreApplication::processEvents();
        QCOMPARE(key.presses, changes);
        QCOMPARE(heightChanges, changes);
        QCOMPARE(height->value(), startHeight);
        QCOMPARE(key.deepest, diffraction::Diffraction::kMaxRunDepth);
        QCOMPARE(w->core().runDepth(), 0);
        QCOMPARE(errors.messages, QStringList());
        const std::uintptr_t perLevel =
            (key.stackAtDepth[1] - key.stackAtDepth[key.deepest]) / (key.deepest - 1);
        qInfo("stack per nested run: %zu bytes", static_cast<std::size_t>(perLevel));

        // What stays shown is what a fresh window paints with the same settings.
        auto fresh = whiteLightWindow(step);
        QVERIFY(fresh);
        click(fresh.get(), "Command6");
        QCOMPARE(differences(shown(w.get(), "Pic2"), w->core().Pic2), QString());
        QCOMPARE(differences(w->core().Pic2, fresh->core().Pic2), QString());

        // The slider still answers, and both windows paint the new height alike.
        const Surface before = fresh->core().Pic2;
        for (auto* window : {w.get(), fresh.get()})
            child<QSlider>(window, "SliderL")->setValue(startHeight + 7);
        QCOMPARE(differences(shown(w.get(), "Pic2"), w->core().Pic2), QString());
        QCOMPARE(differences(w->core().Pic2, fresh->core().Pic2), QString());
        QVERIFY(differences(w->core().Pic2, before) != QString());
    }

    // Thousands of height changes queued at once during white light: the runs nest to the bound,
    // where the rest of the queue is taken in one event point and makes one more run. The window
    // settles to the last change's picture and then answers the next change.
    void queuedHeightKeys() {
        constexpr int step = 10, changes = 8000;
        ErrorRecorder errors;
        auto w = whiteLightWindow(step);
        QVERIFY(w);
        auto* height = child<QSlider>(w.get(), "SliderL");
        const int startHeight = height->value();
        int heightChanges = 0;
        connect(height, &QSlider::valueChanged, this, [&] { ++heightChanges; });
        duringStep(w.get(), progressOf(455), [&] {
            for (int i = 0; i < changes; ++i)
                QCoreApplication::postEvent(
                    height, new QKeyEvent(QEvent::KeyPress, i % 2 ? Qt::Key_Down : Qt::Key_Up,
                                          Qt::NoModifier));
        });
        click(w.get(), "Command6");
        QCoreApplication::processEvents();
        QCOMPARE(heightChanges, changes);
        // Each run's first step is a single step: a run per queued change would make thousands.
        QVERIFY(w->core().whiteLightStats().stepsSingle < changes / 10);
        QCOMPARE(height->value(), startHeight);
        QCOMPARE(w->core().runDepth(), 0);
        QCOMPARE(errors.messages, QStringList());

        auto fresh = whiteLightWindow(step);
        QVERIFY(fresh);
        click(fresh.get(), "Command6");
        QCOMPARE(differences(shown(w.get(), "Pic2"), w->core().Pic2), QString());
        QCOMPARE(differences(w->core().Pic2, fresh->core().Pic2), QString());

        for (auto* window : {w.get(), fresh.get()})
            child<QSlider>(window, "SliderL")->setValue(startHeight + 7);
        QCOMPARE(differences(w->core().Pic2, fresh->core().Pic2), QString());
    }

    // A monochrome run pressed during a white-light run's event processing, with a frequency too
    // large to read: one message, and the white-light run goes on to its end undisturbed.
    void errorInNestedRun() {
        constexpr int step = 5;
        const Reference reference = referenceRun(step);
        ErrorRecorder errors;
        auto w = whiteLightWindow(step);
        QVERIFY(w);
        int depthAtError = -1;
        duringStep(w.get(), progressOf(455), [&] {
            child<QCheckBox>(w.get(), "Check1")->setChecked(false);
            child<QLineEdit>(w.get(), "Text1")->setText(QStringLiteral("1e400"));
            click(w.get(), "Command6");
            depthAtError = w->core().runDepth();
        });

        click(w.get(), "Command6");
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY2(errors.messages[0].contains(QStringLiteral("1e400")),
                 qPrintable(errors.messages[0]));
        QCOMPARE(depthAtError, 1);  // the failed run has left the stack
        const auto& S = w->core().S;
        QCOMPARE(S.F, 745.0f);
        QCOMPARE(child<QProgressBar>(w.get(), "ProgressBar1")->value(), 291);
        QCOMPARE(child<QLineEdit>(w.get(), "Text1")->text(), QStringLiteral("148"));
        QCOMPARE(differences(shown(w.get(), "Pic2"), w->core().Pic2), QString());
        QCOMPARE(differences(w->core().Pic2, reference.screen), QString());

        // The program goes on: a monochrome run at 148, then white light again.
        click(w.get(), "Command6");
        QCOMPARE(S.T, 1.48);
        child<QCheckBox>(w.get(), "Check1")->setChecked(true);
        click(w.get(), "Command6");
        QCOMPARE(differences(w->core().Pic2, reference.screen), QString());
        QCOMPARE(errors.messages.size(), 1);
        QCOMPARE(w->core().runDepth(), 0);
    }

    void closeDuringRunQuits_data() {
        QTest::addColumn<bool>("nested");
        QTest::newRow("closed during the run") << false;
        QTest::newRow("closed during a nested run") << true;
    }
    void closeDuringRunQuits() {
        QFETCH(bool, nested);
        ErrorRecorder errors;
        auto w = whiteLightWindow(5);
        QVERIFY(w);
        const QImage before = shown(w.get(), "Pic2");
        MainWindow* window = w.get();
        const auto close = [window] { window->close(); };
        if (nested)
            duringStep(window, progressOf(455), [window, close] {
                duringStep(window, progressOf(550), close);
                child<QSlider>(window, "Slider1")->setValue(10);
            });
        else
            duringStep(window, progressOf(550), close);

        // Only the window's own quit may end the event loop here.
        qApp->setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, window, [window] { click(window, "Command6"); });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        giveUp.start(60000);
        const int status = QCoreApplication::exec();
        qApp->setQuitOnLastWindowClosed(true);

        QCOMPARE(status, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->core().S.F, 550.0f);  // the runs stopped where the window closed
        QCOMPARE(shown(w.get(), "Pic2"), before);
        QCOMPARE(errors.messages, QStringList());
    }
};

QTEST_MAIN(WhiteLightTest)
#include "white_light_test.moc"
