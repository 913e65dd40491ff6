// What a user meets besides the pictures: Qt's own texts in Russian like the window, the error
// dialog, and the keyboard's way through the controls.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include "ui/russian.h"
#include "window_fixture.h"

using namespace fixture;

namespace {

bool hasLatinLetter(const QString& text) {
    for (QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    return false;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(diffraction::ui::installQtRussian(*qApp)); }

    void errorDialogIsRussian() {
        std::unique_ptr<QMessageBox> box(
            diffraction::ui::errorBox(nullptr, QStringLiteral("частота «1e400» слишком велика")));
        QCOMPARE(box->windowTitle(), QStringLiteral("Ошибка"));
        QCOMPARE(box->text(), QStringLiteral("частота «1e400» слишком велика"));
        const QList<QAbstractButton*> buttons = box->buttons();
        QCOMPARE(buttons.size(), 1);
        QVERIFY2(!hasLatinLetter(buttons.front()->text()), qPrintable(buttons.front()->text()));
    }

    // The frequency field's context menu comes from Qt itself.
    void textMenuIsRussian() {
        QLineEdit edit(QStringLiteral("100"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        int texts = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            ++texts;
            QVERIFY2(!hasLatinLetter(action->text().remove(QLatin1Char('&')).section('\t', 0, 0)),
                     qPrintable(action->text()));
        }
        QVERIFY(texts > 0);
    }

    void tabFollowsTheWindowTopToBottom() {
        auto w = openWindow();
        QVERIFY(w);
        const QStringList expected{"Command1", "Text1",    "SliderY", "Slider1",
                                   "SliderL",  "Command6", "Check1",  "Command4",
                                   "Show",     "Help",     "Pic1",    "Pic2"};
        QStringList walked;
        QWidget* at = child(w.get(), "Command1");
        for (int i = 0; i < expected.size(); ++i) {
            walked << at->objectName();
            do at = at->nextInFocusChain();
            while (!(at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus)));
        }
        QCOMPARE(walked, expected);
        QCOMPARE(at->objectName(), QStringLiteral("Command1"));  // and round again
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
