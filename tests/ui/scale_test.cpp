// The command line, and the window enlarged by --scale: every control at its place in the layout
// times the factor, every picture pixel a square of factor x factor pixels. ctest runs this
// program once per factor, given as the program is given it (--scale N).
#include <QApplication>
#include <QWindow>

#include "ui/arguments.h"
#include "window_fixture.h"

using namespace fixture;
using diffraction::ui::Arguments;
using diffraction::ui::parseArguments;

class ScaleTest : public QObject {
    Q_OBJECT

    int scale_;
    std::unique_ptr<MainWindow> w;

public:
    explicit ScaleTest(int scale) : scale_(scale) {}

private slots:
    void init() {
        w = openWindow();
        QVERIFY(w);
    }
    void cleanup() { w.reset(); }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("error");  // a part of the message; empty: no error
        using L = QStringList;
        QTest::newRow("none: as the layout stands") << L{} << 1 << false << "";
        QTest::newRow("--scale 2") << L{"--scale", "2"} << 2 << false << "";
        QTest::newRow("--scale=4") << L{"--scale=4"} << 4 << false << "";
        QTest::newRow("--scale 1 changes nothing") << L{"--scale", "1"} << 1 << false << "";
        QTest::newRow("--help") << L{"--help"} << 1 << true << "";
        QTest::newRow("-h") << L{"-h"} << 1 << true << "";
        QTest::newRow("5 is too large") << L{"--scale", "5"} << 1 << false << "не «5»";
        QTest::newRow("0 is too small") << L{"--scale=0"} << 1 << false << "не «0»";
        QTest::newRow("no fractions") << L{"--scale", "1.5"} << 1 << false << "не «1.5»";
        QTest::newRow("no sign") << L{"--scale", "+2"} << 1 << false << "не «+2»";
        QTest::newRow("no other digits") << L{"--scale", "２"} << 1 << false << "не «２»";
        QTest::newRow("empty") << L{"--scale="} << 1 << false << "не «»";
        QTest::newRow("no factor after it") << L{"--scale"} << 1 << false << "нужен множитель";
        QTest::newRow("twice") << L{"--scale", "2", "--scale", "3"} << 3 << false << "дважды";
        QTest::newRow("unknown") << L{"--scal", "2"} << 1 << false
                                 << "неизвестный параметр «--scal»";
        QTest::newRow("Qt's own options are not taken")
            << L{"-platform", "xcb"} << 1 << false << "неизвестный параметр «-platform»";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, scale);
        QFETCH(bool, help);
        QFETCH(QString, error);
        std::vector<std::string> given;
        for (const QString& a : arguments) given.push_back(a.toStdString());
        const Arguments read = parseArguments(given);
        const QString message = QString::fromStdString(read.error);
        if (error.isEmpty()) QCOMPARE(message, QString());
        QVERIFY2(message.contains(error), qPrintable(message));
        if (error.isEmpty()) QCOMPARE(read.scale, scale);
        QCOMPARE(read.help, help);
    }

    void windowEnlarged() {
        QCOMPARE(w->windowHandle()->devicePixelRatio(), qreal(scale_));
        QCOMPARE(w->grab().size(), QSize(529, 617) * scale_);
    }

    void controlEnlarged_data() {
        QTest::addColumn<QRect>("pixels");  // in the window, at scale 1
        const QPoint frame = pixelsOf(kLayout[1].twips).topLeft();
        for (const Placed& c : kLayout)
            QTest::newRow(c.name) << pixelsOf(c.twips).translated(c.inFrame ? frame : QPoint());
    }
    void controlEnlarged() {
        QFETCH(QRect, pixels);
        QWidget* c = child(w.get(), QTest::currentDataTag());
        QVERIFY(c);
        const qreal ratio = c->devicePixelRatioF();
        const QRect onScreen(c->mapTo(w.get(), QPoint()) * ratio, c->size() * ratio);
        QCOMPARE(onScreen, QRect(pixels.topLeft() * scale_, pixels.size() * scale_));
    }

    // Both pictures, as the whole window paints them after setup and a run at step 1.
    void picturePixelsAreSquares() {
        click(w.get(), "Command1");
        click(w.get(), "Command6");
        const QImage window = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const char* name : {"Pic1", "Pic2"}) {
            const PictureWidget* pic = child<PictureWidget>(w.get(), name);
            const Surface& surface = name[3] == '1' ? w->core().Pic1 : w->core().Pic2;
            const QPoint origin = pic->geometry().topLeft() * scale_;
            for (int y = 0; y < Surface::kSize; ++y)
                for (int x = 0; x < Surface::kSize; ++x)
                    for (int dy = 0; dy < scale_; ++dy)
                        for (int dx = 0; dx < scale_; ++dx) {
                            const QPoint at = origin + QPoint(x * scale_ + dx, y * scale_ + dy);
                            if (window.pixel(at) != rgbOf(surface.Point(x, y)))
                                QFAIL(qPrintable(QStringLiteral("%1 pixel (%2, %3) at (%4, %5)")
                                                     .arg(name)
                                                     .arg(x)
                                                     .arg(y)
                                                     .arg(at.x())
                                                     .arg(at.y())));
                        }
        }
    }
};

int main(int argc, char* argv[]) {
    // The factor is read and applied as the program does it; QTest gets the other arguments.
    std::vector<std::string> ours;
    QList<char*> rest{argv[0]};
    for (int k = 1; k < argc; ++k) {
        if (QByteArray(argv[k]).startsWith("--scale")) {
            ours.push_back(argv[k]);
            if (QByteArray(argv[k]) == "--scale" && k + 1 < argc) ours.push_back(argv[++k]);
        } else {
            rest << argv[k];
        }
    }
    const Arguments arguments = parseArguments(ours);
    if (!arguments.error.empty()) return 2;
    diffraction::ui::applyScale(arguments.scale);
    QApplication app(argc, argv);
    ScaleTest test(arguments.scale);
    return QTest::qExec(&test, rest.size(), rest.data());
}

#include "scale_test.moc"
