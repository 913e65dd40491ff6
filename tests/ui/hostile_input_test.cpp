// What a careless or playful user can do to the window: type anything into the frequency field,
// and hammer the controls while white-light runs process events, runs nested inside runs.
#include <random>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "window_fixture.h"

using namespace fixture;

namespace {

// A finished picture: the widget shows the core's picture, the frame's right and bottom edges
// are black.
QString unfinished(MainWindow* w) {
    const QImage pic2 = shown(w, "Pic2");
    if (QString d = differences(pic2, w->core().Pic2); !d.isEmpty()) return d;
    for (int i = 31; i <= 230; ++i)
        if (pic2.pixel(230, i) != kBlackRgb || pic2.pixel(i, 230) != kBlackRgb)
            return QStringLiteral("the frame is broken at %1").arg(i);
    return {};
}

// Random control events from a fixed seed, delivered by the event processing of white-light
// runs: each step of a run (each move of the progress bar) posts a few more. Events that start
// a run are replaced by harmless ones once runs are nested `maxNesting` deep.
class Storm {
public:
    static constexpr int maxNesting = 6;

    Storm(MainWindow* w, int events) : w_(w), budget_(events) {
        QObject::connect(child<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, w,
                         [this] { post(3); });
    }
    int left() const { return budget_; }
    int deepest() const { return deepest_; }

private:
    void post(int n) {
        for (int i = 0; i < n && budget_ > 0; ++i)
            QMetaObject::invokeMethod(
                w_, [this] { act(); }, Qt::QueuedConnection);
    }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    void act() {
        if (budget_ <= 0) return;
        --budget_;
        ++nesting_;
        deepest_ = std::max(deepest_, nesting_);
        int kind = uniform(0, 9);
        if (nesting_ >= maxNesting && kind <= 3) kind = 4 + kind;  // no further run
        static const char* const texts[] = {"90", "100", "148", "abc", "", " 1 2", "0.5", "-7"};
        switch (kind) {
            case 0:
                child<QSlider>(w_, "Slider1")->setValue(uniform(3, 10));
                break;
            case 1:
                child<QSlider>(w_, "SliderL")->setValue(uniform(0, 200));
                break;
            case 2:
                click(w_, "Command6");
                break;
            case 3:
                click(w_, "Command1");
                break;
            case 4:
            case 5:
                child<QSlider>(w_, "SliderY")->setValue(uniform(0, 100));
                break;
            case 6:
                click(w_, "Command4");
                break;
            case 7:
                click(w_, "Check1");
                break;
            default: {
                auto* text1 = child<QLineEdit>(w_, "Text1");
                text1->selectAll();
                QTest::keyClick(text1, Qt::Key_Backspace);
                QTest::keyClicks(text1, QString::fromLatin1(texts[uniform(0, 7)]));
            }
        }
        --nesting_;
    }

    MainWindow* w_;
    int budget_;
    int nesting_ = 0;
    int deepest_ = 0;
    std::mt19937 random_{20261222};
};

}  // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    void frequencyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readsAs");  // empty: one message, and the old picture stays
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("letters") << "частота"
                                 << "0";
        QTest::newRow("1e400 is too large") << "1e400"
                                            << "";
        QTest::newRow("1e308 overflows the phase") << "1e308"
                                                   << "";
        QTest::newRow("-1e308 overflows the phase") << "-1e308"
                                                    << "";
        QTest::newRow("1e-400 reads as 0") << "1e-400"
                                           << "0";
        QTest::newRow("NaN") << "NaN"
                             << "0";
        QTest::newRow("nan") << "nan"
                             << "0";
        QTest::newRow("inf") << "inf"
                             << "0";
        QTest::newRow("-Infinity") << "-Infinity"
                                   << "0";
        QTest::newRow("1 MB of digits") << QString(1 << 20, QLatin1Char('7')) << "";
        QTest::newRow("100000 blanks, then 90") << QString(100000, QLatin1Char(' ')) + "90"
                                                << "90";
        QTest::newRow("40000 zeros, then 90") << QString(40000, QLatin1Char('0')) + "90"
                                              << "90";
        QTest::newRow("digits among 100000 blanks") << QStringLiteral(" 1").repeated(50000) << "";
        QTest::newRow("Arabic-Indic digits") << "١٤٨"
                                             << "0";
        QTest::newRow("fullwidth digits") << "１４８"
                                          << "0";
        QTest::newRow("a digit, then a letter") << "9Ж"
                                                << "9";
        QTest::newRow("blanks and tabs among the digits") << " 1\t2 .\n5x"
                                                          << "12.5";
        QTest::newRow("a sign and an exponent") << "-1.5e1"
                                                << "-15";
    }
    void frequencyText() {
        QFETCH(QString, text);
        QFETCH(QString, readsAs);
        const bool computes = !readsAs.isEmpty();
        ErrorRecorder errors;
        auto w = openWindow();
        QVERIFY(w);
        click(w.get(), "Command1");
        click(w.get(), "Command6");
        const QImage before = shown(w.get(), "Pic2");

        auto* text1 = child<QLineEdit>(w.get(), "Text1");
        text1->setText(text);
        QCOMPARE(text1->text().size(), text.size());  // the field keeps a text of any length
        click(w.get(), "Command6");
        if (computes) {
            QCOMPARE(errors.messages, QStringList());
            QCOMPARE(unfinished(w.get()), QString());
            // The picture of the number typed plainly.
            const Surface hostile = w->core().Pic2;
            text1->setText(readsAs);
            click(w.get(), "Command6");
            QCOMPARE(differences(hostile, w->core().Pic2), QString());
        } else {
            QCOMPARE(errors.messages.size(), 1);
            QVERIFY(errors.messages[0].size() < 300);  // the text is quoted, not copied whole
            QCOMPARE(shown(w.get(), "Pic2"), before);
        }

        // The window still works.
        text1->setText(QStringLiteral("100"));
        click(w.get(), "Command6");
        QCOMPARE(errors.messages.size(), computes ? 0 : 1);
        QCOMPARE(shown(w.get(), "Pic2"), before);
    }

    void eventStorm() {
        ErrorRecorder errors;
        auto w = openWindow();
        QVERIFY(w);
        child<QCheckBox>(w.get(), "Check1")->setChecked(true);
        child<QSlider>(w.get(), "Slider1")->setValue(5);
        Storm storm(w.get(), 3000);
        while (storm.left() > 0) {
            child<QCheckBox>(w.get(), "Check1")->setChecked(true);
            click(w.get(), "Command6");
        }
        QCoreApplication::processEvents();  // what the last run left queued, now without effect

        const auto& S = w->core().S;
        QCOMPARE(errors.messages, QStringList());
        QVERIFY2(storm.deepest() >= 4, qPrintable(QString::number(storm.deepest())));
        QVERIFY(S.KIST >= 1 && S.KIST <= 30);
        QCOMPARE(int(S.XC), 30);
        QVERIFY(!child(w.get(), "Command1")->isEnabled());

        // A last white-light run paints exactly what a fresh window paints with the same settings.
        auto fresh = openWindow();
        QVERIFY(fresh);
        click(fresh.get(), "Command1");
        for (auto* window : {w.get(), fresh.get()}) {
            child<QSlider>(window, "Slider1")->setValue(5);
            child<QSlider>(window, "SliderL")
                ->setValue(child<QSlider>(w.get(), "SliderL")->value());
            child<QSlider>(window, "SliderY")
                ->setValue(child<QSlider>(w.get(), "SliderY")->value());
            child<QCheckBox>(window, "Check1")->setChecked(true);
            click(window, "Command6");
        }
        QCOMPARE(unfinished(w.get()), QString());
        QCOMPARE(differences(w->core().Pic2, fresh->core().Pic2), QString());
        QCOMPARE(errors.messages, QStringList());
    }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
