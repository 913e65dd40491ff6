// The reference pictures that the page is compared with are the window's: every scenario of
// tests/web/scenarios.txt played on the real window leaves the pictures and the messages that
// reference_pictures wrote for it (the build writes them into web-reference/).
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "support/scenario.h"
#include "window_fixture.h"

using namespace fixture;
using diffraction::scenario::Action;

Q_DECLARE_METATYPE(diffraction::scenario::Scenario)

namespace {

// What a user does to the control, through the widget's own interface: a disabled button takes
// no click, a slider set to its value reports no change.
void perform(MainWindow* w, const Action& a) {
    const char* name = a.control.c_str();
    if (diffraction::scenario::isClick(a.control))
        child<QPushButton>(w, name)->click();
    else if (a.control == "Check1")
        child<QCheckBox>(w, name)->setChecked(a.value == "1");
    else if (a.control == "Text1")
        child<QLineEdit>(w, name)->setText(QString::fromStdString(a.value));
    else if (a.control == "Pic1")
        QTest::mouseClick(child(w, name), Qt::LeftButton, {},
                          QPoint(diffraction::scenario::pic1Point(a.value).first,
                                 diffraction::scenario::pic1Point(a.value).second));
    else if (a.control == "Preset")
        w->findChild<QAction*>("Preset" + QString::fromStdString(a.value))->trigger();
    else if (a.control == "Experiment")
        w->openExperiment(a.value);
    else
        child<QSlider>(w, name)->setValue(std::stoi(a.value));
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when the surface holds the RGB bytes, else where the first pixel differs.
QString differences(const Surface& surface, const QByteArray& rgb) {
    if (rgb.size() != 3 * Surface::kSize * Surface::kSize)
        return QStringLiteral("the reference has %1 bytes").arg(rgb.size());
    const auto byte = [&](int i) { return static_cast<unsigned char>(rgb[i]); };
    for (int i = 0; i < Surface::kSize * Surface::kSize; ++i) {
        const diffraction::Colour c = surface.pixels()[i];
        if (diffraction::redOf(c) != byte(3 * i) || diffraction::greenOf(c) != byte(3 * i + 1) ||
            diffraction::blueOf(c) != byte(3 * i + 2))
            return QStringLiteral("(%1, %2) is %3 in the window, %4 in the reference")
                .arg(i % Surface::kSize)
                .arg(i / Surface::kSize)
                .arg(c, 6, 16, QLatin1Char('0'))
                .arg(byte(3 * i) | byte(3 * i + 1) << 8 | byte(3 * i + 2) << 16, 6, 16,
                     QLatin1Char('0'));
    }
    return {};
}

}  // namespace

class ReferenceTest : public QObject {
    Q_OBJECT

private slots:
    void scenario_data() {
        QTest::addColumn<diffraction::scenario::Scenario>("scenario");
        for (const auto& s : diffraction::scenario::read(DIFFRACTION_SCENARIOS))
            QTest::newRow(s.name.c_str()) << s;
    }
    void scenario() {
        QFETCH(diffraction::scenario::Scenario, scenario);
        ErrorRecorder errors;
        auto w = openWindow();
        QVERIFY(w);
        const auto& actions = scenario.actions;
        for (std::size_t i = 0; i < actions.size();) {
            // Actions after "+" wait in the event queue for the first event point.
            std::size_t j = i + 1;
            for (; j < actions.size() && actions[j].together; ++j)
                QMetaObject::invokeMethod(
                    w.get(), [w = w.get(), a = actions[j]] { perform(w, a); },
                    Qt::QueuedConnection);
            perform(w.get(), actions[i]);
            QCoreApplication::processEvents();
            i = j;
        }

        const QString base = QStringLiteral(DIFFRACTION_REFERENCE_DIR "/") +
                             QString::fromStdString(diffraction::scenario::fileName(scenario.name));
        QCOMPARE(differences(w->core().Pic1, read(base + ".Pic1.rgb")), QString());
        QCOMPARE(differences(w->core().Pic2, read(base + ".Pic2.rgb")), QString());
        QStringList messages;
        for (const QJsonValue& m : QJsonDocument::fromJson(read(base + ".messages.json")).array())
            messages << m.toString();
        QCOMPARE(errors.messages, messages);
    }
};

QTEST_MAIN(ReferenceTest)
#include "reference_test.moc"
