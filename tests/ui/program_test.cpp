// The built program itself: under a virtual X server driven by xdotool, and in folders whose
// data file is missing or unreadable.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString kProgram = QStringLiteral(DIFFRACTION_EXECUTABLE);

// The window's layout in pixels: the button centres and the two pictures' top left corners.
const QPoint kSetupButton(34 + 89 / 2, 30 + 28 / 2);
const QPoint kStartButton(25 + 111 / 2, 284 + 25 / 2);
const QPoint kPic1(248, 9);
const QPoint kPic2(248, 316);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// A virtual X server on a free display, and the tools run against it.
class XServer {
public:
    bool start() {
        // -displayfd 1: the server picks a free display and writes its number to stdout.
        server_.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(10000)) return false;
        while (!server_.canReadLine())
            if (!server_.waitForReadyRead(10000)) return false;
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (number.isEmpty()) return false;
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", ":" + number);
        env_.insert("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    ~XServer() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    const QProcessEnvironment& environment() const { return env_; }

    QByteArray run(const QString& tool, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(tool, args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
        return p.readAllStandardOutput();
    }
    QImage screenshot() const {
        return QImage::fromData(run("import", {"-window", "root", "png:-"}), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    QProcess server_;
    QProcessEnvironment env_;
};

int countColour(const QImage& shot, QPoint origin, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += shot.pixel(origin + QPoint(x, y)) == colour;
    return n;
}

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void badDataFileEndsWithStatus1_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false << "файл данных RAD635.DAT не найден";
        QTest::newRow("not numbers")
            << QByteArray("red green blue\n") << false << "поле 1 «red»: не целое число";
        QTest::newRow("cut short") << QByteArray("1 2 3\n4 5 6\n") << false
                                   << "запись 3 из 635, поле 1: нет числа, файл кончился";
        QTest::newRow("a folder") << QByteArray() << true
                                  << "RAD635.DAT — папка, а не обычный файл";
    }
    void badDataFileEndsWithStatus1() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        if (content.isEmpty() && !folder &&
            QFileInfo::exists(QStringLiteral(DIFFRACTION_DATA_DIR "/RAD635.DAT")))
            QSKIP("the data file is installed, so the program finds it from any folder");

        // A copy of the program in a folder of its own: it looks beside itself too.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath("diffraction");
        QVERIFY(QFile::copy(kProgram, program));
        const QString data = dir.filePath("RAD635.DAT");
        if (folder) QVERIFY(QDir(dir.path()).mkdir("RAD635.DAT"));
        if (!content.isEmpty()) {
            QFile f(data);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program, {});
        QVERIFY(p.waitForFinished(30000));  // no dialog waits, and no window runs
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpression line("^дифракция: .*" + QRegularExpression::escape(message),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
    }

    // What the program says about its command line, before any window or data file.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help, in Russian")
            << QStringList{"--help"} << 0 << "^Использование: diffraction \\[--scale N\\|fit\\]"
            << "^$";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "^diffraction 1\\.0\n$"
                                   << "^$";
        QTest::newRow("a factor too large")
            << QStringList{"--scale", "9"} << 2 << "^$"
            << "^дифракция: множитель окна после --scale — число от 1 до 4 \\(например, 1\\.5\\) "
               "или fit, а не «9»\nСправка: diffraction --help\n$";
        QTest::newRow("an unknown option") << QStringList{"--big"} << 2 << "^$"
                                           << "^дифракция: неизвестный параметр «--big»\n";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(kProgram, arguments);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        const QString complained = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(QRegularExpression(out).match(said).hasMatch(), qPrintable(said));
        QVERIFY2(QRegularExpression(err).match(complained).hasMatch(), qPrintable(complained));
    }

    // An experiment on the command line opens once the window shows; one that cannot be read is
    // reported (offscreen, the line on stderr is the whole report) and the window stays open.
    // Started where there is no screen (a console, a remote shell without X forwarding), it says
    // so in Russian instead of Qt's English, and ends with status 1.
    void noScreenIsSaidInRussian() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        p.setProcessEnvironment(env);
        p.start(kProgram, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("дифракция: нет экрана для окна")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("platform")), qPrintable(err));
    }

    void experimentOnTheCommandLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: none
        QTest::newRow("read") << "v1_st=10_w=1_s=90.100,110.100"
                              << "";
        QTest::newRow("off the grid") << "v1_s=91.100"
                                      << "опыт «v1_s=91.100»: источник 1 «91.100» не на сетке";
    }
    void experimentOnTheCommandLine() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(kProgram, {"--experiment", text});
        QVERIFY(p.waitForStarted(10000));
        QVERIFY2(!p.waitForFinished(3000), "the program ended");
        const QString complained = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpression reported("^дифракция: " + QRegularExpression::escape(message),
                                          QRegularExpression::MultilineOption);
        QVERIFY2(reported.match(complained).hasMatch() != message.isEmpty(),
                 qPrintable(complained));
        p.kill();
        p.waitForFinished(5000);
    }

    void realWindowUnderXvfb() {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
        XServer x;
        QVERIFY2(x.start(), "Xvfb did not start");

        QProcess app;
        app.setProcessEnvironment(x.environment());
        app.start(kProgram, {});
        QVERIFY(app.waitForStarted(10000));
        QString id;
        for (int i = 0; i < 100 && id.isEmpty(); ++i) {
            id = QString::fromLatin1(
                     x.run("xdotool", {"search", "--onlyvisible", "--class", "diffraction"}))
                     .section('\n', 0, 0)
                     .trimmed();
            if (id.isEmpty()) QThread::msleep(100);
        }
        QVERIFY2(!id.isEmpty(), "the window did not appear");
        const QString geometry =
            QString::fromLatin1(x.run("xdotool", {"getwindowgeometry", "--shell", id}));
        const auto field = [&](const char* name) {
            return QRegularExpression(QStringLiteral("^%1=(\\d+)$").arg(name),
                                      QRegularExpression::MultilineOption)
                .match(geometry)
                .captured(1)
                .toInt();
        };
        const QPoint window(field("X"), field("Y"));
        QCOMPARE(QSize(field("WIDTH"), field("HEIGHT")), QSize(529, 617));
        // Centred: the screen is 1024 x 768; half a pixel either way is as centred as it gets.
        QVERIFY2(qAbs(2 * window.x() + 529 - 1024) <= 2 && qAbs(2 * window.y() + 617 - 768) <= 2,
                 qPrintable(geometry));

        const auto clickAt = [&](QPoint p) {
            x.run("xdotool", {"mousemove", "--window", id, QString::number(p.x()),
                              QString::number(p.y()), "click", "1"});
        };
        const auto waitFor = [&](auto done) {
            QImage shot;
            for (int i = 0; i < 100; ++i) {
                shot = x.screenshot();
                if (!shot.isNull() && done(shot)) break;
                QThread::msleep(100);
            }
            return shot;
        };
        const QRect inside(31, 31, 199, 199);

        clickAt(kSetupButton);
        QImage shot = waitFor(
            [&](const QImage& s) { return countColour(s, window + kPic1, inside, kYellow) > 0; });
        QVERIFY2(countColour(shot, window + kPic1, inside, kYellow) > 0,
                 "no sources on the source plane");

        clickAt(kStartButton);
        shot = waitFor(
            [&](const QImage& s) { return countColour(s, window + kPic2, inside, kGrey) < 1000; });
        const QPoint pic2 = window + kPic2;
        QVERIFY2(countColour(shot, pic2, inside, kGrey) < 1000,
                 "the screen plane shows no pattern");
        QSet<QRgb> colours;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                colours.insert(shot.pixel(pic2 + QPoint(x, y)));
        QVERIFY(colours.size() > 100);
        // The frame's right and bottom edges, and grey all round outside it.
        QCOMPARE(countColour(shot, pic2, QRect(230, 31, 1, 200), kBlack), 200);
        QCOMPARE(countColour(shot, pic2, QRect(31, 230, 200, 1), kBlack), 200);
        QCOMPARE(countColour(shot, pic2, QRect(0, 0, 264, 29), kGrey), 264 * 29);
        QCOMPARE(countColour(shot, pic2, QRect(0, 232, 264, 32), kGrey), 264 * 32);
        QCOMPARE(countColour(shot, pic2, QRect(0, 29, 29, 203), kGrey), 29 * 203);
        QCOMPARE(countColour(shot, pic2, QRect(232, 29, 32, 203), kGrey), 32 * 203);

        QVERIFY2(app.state() == QProcess::Running, "the program ended by itself");
        app.kill();
        app.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
