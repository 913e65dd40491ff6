// The command line, and the window at any factor: every control at its place in the layout times
// the factor, the window with its frame inside the screen, every picture pixel a block of whole
// pixels, full screen and back. ctest runs this program once per factor and screen, given as
// the program is given them (--scale N|fit) plus --screen WIDTHxHEIGHT: an offscreen screen of
// that size, whose windows have a frame.
#include <cmath>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QWindow>

#include "ui/arguments.h"
#include "window_fixture.h"

using namespace fixture;
using diffraction::ui::Arguments;
using diffraction::ui::parseArguments;

namespace {

// Twips times the factor, as whole pixels: each edge to the nearest, ties to even.
int scaled(int twips, double factor) {
    // At factor 1, 15 twips make one pixel. With the default rounding mode, nearbyint turns a tie
    // such as 793.5 (7935 twips at factor 1.5) into 794, but 2.5 into 2.
    return static_cast<int>(std::nearbyint(twips * factor / 15));
}

// Both edges are rounded, and the size is what lies between them, so controls that share an edge
// in the layout still share it after scaling. A control at 15 twips, 15 wide, at factor 1.5 runs
// from 1.5 to 3, that is from 2 to 3: one pixel wide, though 1.5 alone would round to 2. QRect's
// second corner is the last pixel inside, hence the step back by (1, 1).
QRect scaled(const QRect& twips, double factor) {
    const QPoint topLeft(scaled(twips.x(), factor), scaled(twips.y(), factor));
    return QRect(topLeft, QPoint(scaled(twips.x() + twips.width(), factor),
                                 scaled(twips.y() + twips.height(), factor)) -
                              QPoint(1, 1));
}

// At factor 1 this is 529 by 617 pixels, the figures that the fitting and the size checks below
// use.
QSize clientAt(double factor) { return QSize(scaled(7935, factor), scaled(9255, factor)); }

// The largest factor, 1 to 4, whose client area fits the size.
double fitting(QSize size) {
    // The tighter side decides: 1024x768 gives about 1.94 by width and 1.24 by height, so 1.24. A
    // size below 529x617 still gives 1, although the client area does not fit it then.
    return std::clamp(std::min(size.width() / 529.0, size.height() / 617.0), 1.0, 4.0);
}

// The frame's thickness on each side: geometry() leaves the frame out and frameGeometry() includes
// it, so a window without a frame gives null margins.
QMargins frameOf(const QWidget& w) {
    const QRect in = w.geometry(), out = w.frameGeometry();
    return QMargins(in.left() - out.left(), in.top() - out.top(), out.right() - in.right(),
                    out.bottom() - in.bottom());
}

}  // namespace

// The factor asked for stays the same for the whole process, while the window is made anew for
// every test function and data row, so a test may resize or maximise it freely. The expected
// geometry is computed here from the layout and compared with what the widgets report. The
// constructor takes an argument, and the platform must be set up first, so the program has its own
// main.
class ScaleTest : public QObject {
    Q_OBJECT

    Arguments asked_;
    std::unique_ptr<MainWindow> w;

public:
    explicit ScaleTest(Arguments asked) : asked_(std::move(asked)) {}

private:
    // The factor the window must open at on this screen.
    double opening() const {
        // The fitting factor is for the client area, so the frame is taken off the available area
        // first. The window must already be shown, since its frame is measured here.
        const double fits = fitting(w->screen()->availableGeometry().size().shrunkBy(frameOf(*w)));
        return asked_.fit ? fits : std::min(asked_.scale, fits);
    }

    // Empty when every control stands where the layout times the factor puts it, the whole
    // centred in the window; else the first that does not.
    QString misplaced(double factor) {
        // A window's shape seldom matches the layout's, so the content leaves a margin to split
        // between two sides. In a 2200x2600 window at factor 4 the content is 2116x2468 and starts
        // at (42, 66).
        const QSize content = clientAt(factor);
        const QPoint offset((w->width() - content.width()) / 2,
                            (w->height() - content.height()) / 2);
        // Entry 1 of the layout is the container of the entries marked inFrame, whose twips count
        // from its corner. That corner is rounded by itself and then added, as for a nested
        // widget; rounding the sum could land one pixel away.
        const QPoint frame = scaled(kLayout[1].twips, factor).topLeft();
        for (const Placed& c : kLayout) {
            QWidget* control = child(w.get(), c.name);
            if (!control) return QStringLiteral("no %1").arg(c.name);
            const QRect expected =
                scaled(c.twips, factor).translated(offset + (c.inFrame ? frame : QPoint()));
            // mapTo gives window coordinates however deep the control is nested, so controls
            // inside the container and outside it are compared alike.
            const QRect actual(control->mapTo(w.get(), QPoint()), control->size());
            if (actual != expected)
                return QStringLiteral("%1 at %2,%3 %4x%5, not %6,%7 %8x%9")
                    .arg(c.name)
                    .arg(actual.x())
                    .arg(actual.y())
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.x())
                    .arg(expected.y())
                    .arg(expected.width())
                    .arg(expected.height());
        }
        return {};
    }

    // Empty when, in the window's own picture, every pixel of both pictures shows its surface's
    // pixel: column x of a picture w pixels wide shows column x * 264 / w, and rows alike.
    QString unblended() {
        // The grab holds the window with its child widgets as painted. Its pixels can be indexed
        // by widget coordinates because main sets a device pixel ratio of 1.
        const QImage window = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const char* name : {"Pic1", "Pic2"}) {
            const PictureWidget* pic = child<PictureWidget>(w.get(), name);
            const Surface& surface = name[3] == '1' ? w->core().Pic1 : w->core().Pic2;
            const QRect at(pic->mapTo(w.get(), QPoint()), pic->size());
            for (int y = 0; y < at.height(); ++y)
                for (int x = 0; x < at.width(); ++x) {
                    // Integer division picks the source pixel. In a picture 396 pixels wide,
                    // columns 0, 1 and 2 show surface columns 0, 0 and 1, so blocks differ in
                    // width when the factor is not whole.
                    const QPoint from(x * Surface::kSize / at.width(),
                                      y * Surface::kSize / at.height());
                    if (window.pixel(at.topLeft() + QPoint(x, y)) !=
                        rgbOf(surface.Point(from.x(), from.y())))
                        return QStringLiteral("%1 (%2, %3) is not its pixel (%4, %5)")
                            .arg(name)
                            .arg(x)
                            .arg(y)
                            .arg(from.x())
                            .arg(from.y());
                }
        }
        return {};
    }

private slots:
    // QTest calls this before each test function and data row, and skips the row when a check here
    // fails. The factor is set before the window is shown, so the tests see the size it opens at.
    void init() {
        w = std::make_unique<MainWindow>();
        QVERIFY(w->loadTable());
        if (asked_.fit)
            w->setFittingScale();
        else
            w->setScale(asked_.scale);
        w->show();
        // The frame margins and the final position can be relied on only once the platform has put
        // the window on the screen; the tests measure both.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // Without this the old window would still exist while init builds the next one.
    void cleanup() { w.reset(); }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("error");  // a part of the message; empty: no error
        using L = QStringList;
        QTest::newRow("none: as the layout stands") << L{} << 1.0 << false << false << false << "";
        QTest::newRow("--scale 2") << L{"--scale", "2"} << 2.0 << false << false << false << "";
        QTest::newRow("--scale=4") << L{"--scale=4"} << 4.0 << false << false << false << "";
        QTest::newRow("--scale 1") << L{"--scale", "1"} << 1.0 << false << false << false << "";
        QTest::newRow("a fraction") << L{"--scale", "1.5"} << 1.5 << false << false << false << "";
        QTest::newRow("a Russian decimal comma")
            << L{"--scale=2,25"} << 2.25 << false << false << false << "";
        QTest::newRow("4.0 is 4") << L{"--scale", "4.0"} << 4.0 << false << false << false << "";
        QTest::newRow("fit") << L{"--scale", "fit"} << 1.0 << true << false << false << "";
        QTest::newRow("--scale=fit") << L{"--scale=fit"} << 1.0 << true << false << false << "";
        QTest::newRow("--help") << L{"--help"} << 1.0 << false << true << false << "";
        QTest::newRow("-h") << L{"-h"} << 1.0 << false << true << false << "";
        QTest::newRow("--version") << L{"--version"} << 1.0 << false << false << true << "";
        // The 1.0 and the first false only fill the columns: commandLine does not compare scale
        // and fit when an error is expected. It does compare help and version, which must stay
        // false.
        const auto refused = [](const char* tag, L arguments, const char* error) {
            QTest::newRow(tag) << arguments << 1.0 << false << false << false << error;
        };
        refused("just over 4", {"--scale", "4.01"}, "не «4.01»");
        refused("5 is too large", {"--scale", "5"}, "не «5»");
        refused("below 1", {"--scale", "0.99"}, "не «0.99»");
        refused("0 is too small", {"--scale=0"}, "не «0»");
        refused("no sign", {"--scale", "+2"}, "не «+2»");
        refused("no minus", {"--scale", "-1"}, "не «-1»");
        refused("no exponent", {"--scale", "1e0"}, "не «1e0»");
        refused("no NaN", {"--scale", "nan"}, "не «nan»");
        refused("no infinity", {"--scale", "inf"}, "не «inf»");
        refused("no hexadecimal", {"--scale", "0x2"}, "не «0x2»");
        refused("no bare point", {"--scale", "2."}, "не «2.»");
        refused("no leading point", {"--scale", ".5"}, "не «.5»");
        refused("no two points", {"--scale", "1.2.3"}, "не «1.2.3»");
        refused("no blanks", {"--scale", " 2"}, "не « 2»");
        refused("no words", {"--scale", "big"}, "не «big»");
        refused("fit in lower case only", {"--scale", "Fit"}, "не «Fit»");
        // This is the full-width digit two, a digit in Unicode but not in ASCII.
        refused("no other digits", {"--scale", "２"}, "не «２»");
        refused("empty", {"--scale="}, "не «»");
        refused("no factor after it", {"--scale"}, "нужен множитель");
        refused("twice", {"--scale", "2", "--scale", "3"}, "дважды");
        refused("unknown", {"--scal", "2"}, "неизвестный параметр «--scal»");
        refused("Qt's own options are not taken", {"-platform", "xcb"},
                "неизвестный параметр «-platform»");
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(double, scale);
        QFETCH(bool, fit);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, error);
        // The parser takes std::string, and toStdString encodes as UTF-8, so the full-width digit
        // arrives as several bytes.
        std::vector<std::string> given;
        for (const QString& a : arguments) given.push_back(a.toStdString());
        const Arguments read = parseArguments(given);
        const QString message = QString::fromStdString(read.error);
        // Every string contains the empty one, so this check passes for accepted rows whatever the
        // message is; the comparison with an empty string below is what rules out an error there.
        QVERIFY2(message.contains(error), qPrintable(message));
        if (error.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(read.scale, scale);
            QCOMPARE(read.fit, fit);
        }
        QCOMPARE(read.help, help);
        QCOMPARE(read.version, version);
    }

    void versionAndUsage() {
        QCOMPARE(diffraction::ui::version(), std::string("diffraction 1.0\n"));
        const QString usage = QString::fromStdString(diffraction::ui::usage());
        for (const char* option : {"--scale N", "--scale fit", "--version", "--help", "F11"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
    }

    void windowInsideTheScreen() {
        const QRect area = w->screen()->availableGeometry();
        // Were the platform settings not applied, there would be no frame, and the checks that
        // follow would say nothing about one.
        QVERIFY2(!frameOf(*w).isNull(), "the offscreen windows were to have a frame");
        QVERIFY2(area.contains(w->frameGeometry()), "the window with its frame leaves the screen");
        // One pixel is allowed because an odd remainder cannot be halved and QRect::center()
        // rounds to whole pixels.
        const QPoint off = w->frameGeometry().center() - area.center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, "the window is not centred");
        QCOMPARE(w->scale(), opening());
        if (asked_.fit || asked_.scale > opening())  // as large as fits: one side touches
            QVERIFY(w->frameGeometry().width() >= area.width() - 1 ||
                    w->frameGeometry().height() >= area.height() - 1);
        QCOMPARE(w->size(), clientAt(w->scale()));
        // The smallest size is the client area at factor 1. The largest must exceed factor 4, or
        // the window could not fill a bigger screen when maximised or full screen.
        QCOMPARE(w->minimumSize(), QSize(529, 617));
        QVERIFY(w->maximumSize().width() > 4 * 529 && w->maximumSize().height() > 4 * 617);
    }

    void controlsScaled() {
        QCOMPARE(misplaced(w->scale()), QString());
        // The font size is rounded down, unlike the edges: at 1.25 it is 13.75, so 13 and not 14.
        QCOMPARE(w->font().pixelSize(), int(std::floor(11 * w->scale())));
        QCOMPARE(w->font().stretch(), int(QFont::SemiCondensed));
        // What the style draws by its own sizes grows too: the check box's box, the handles.
        for (const char* name : {"Check1", "Slider1", "SliderL"}) {
            const QWidget* c = child(w.get(), name);
            // The application's style gives the unscaled metric, and the control's own style must
            // give it times the factor, to the nearest pixel.
            for (QStyle::PixelMetric m : {QStyle::PM_IndicatorWidth, QStyle::PM_SliderLength})
                QCOMPARE(c->style()->pixelMetric(m, nullptr, c),
                         int(std::nearbyint(QApplication::style()->pixelMetric(m) * w->scale())));
        }
        // geometry() is relative to the parent, as the layout's twips are, so no container offset
        // is added here.
        if (asked_.scale == 1 && !asked_.fit) {  // the window of the other tests, as it was
            QCOMPARE(w->font().pixelSize(), 11);
            for (const Placed& c : kLayout)
                QCOMPARE(child(w.get(), c.name)->geometry(), pixelsOf(c.twips));
        }
    }

    // Both pictures, as the whole window paints them after setup and a run at step 1.
    void picturesEnlargedWithoutBlending() {
        click(w.get(), "Command1");
        click(w.get(), "Command6");
        QVERIFY(!child(w.get(), "Command1")->isEnabled());
        // The middle must differ from the corner, which shows that the run drew something; a blank
        // picture would match its surface at any scaling.
        QVERIFY(w->core().Pic2.Point(130, 130) != w->core().Pic2.Point(0, 0));
        QCOMPARE(unblended(), QString());
    }

    // The window changes state through the event loop, so the state and geometry are waited for.
    // Full screen has no frame and covers the whole screen, so the factor is fitted to the
    // screen's full size and not to its available area.
    void fullScreenThereAndBack() {
        const QRect before = w->geometry();
        const double factor = w->scale();
        QTest::keyClick(w.get(), Qt::Key_F11);
        QTRY_VERIFY(w->isFullScreen());
        QTRY_COMPARE(w->geometry(), w->screen()->geometry());
        QCOMPARE(w->scale(), fitting(w->screen()->geometry().size()));
        QCOMPARE(misplaced(w->scale()), QString());
        click(w.get(), "Command1");
        QCOMPARE(unblended(), QString());

        QTest::keyClick(w.get(), Qt::Key_F11);
        QTRY_VERIFY(!w->isFullScreen());
        // Position and size must both return exactly, and with them the opening factor, which need
        // not be the one that fits the window's surroundings.
        QTRY_COMPARE(w->geometry(), before);
        QCOMPARE(w->scale(), factor);
        QCOMPARE(misplaced(factor), QString());
    }

    void maximisedThereAndBack() {
        const QRect before = w->geometry();
        const double factor = w->scale();
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        // The state can change before the new size arrives, so the size is waited for separately;
        // otherwise the factor could be compared too early.
        QTRY_VERIFY(w->size() != before.size());
        QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
        QCOMPARE(w->scale(), fitting(w->size()));
        QCOMPARE(misplaced(w->scale()), QString());
        w->showNormal();
        QTRY_COMPARE(w->geometry(), before);
        QCOMPARE(w->scale(), factor);
    }

    void resizedContentFollows_data() {
        QTest::addColumn<QSize>("size");
        // The factors are about 1.13 (700 / 617), then 1.32 (700 / 529), then 4 where the sides
        // would allow about 4.16, and last 1.
        QTest::newRow("wider: the height decides") << QSize(1000, 700);
        QTest::newRow("taller: the width decides") << QSize(700, 1000);
        QTest::newRow("beyond 4: stays 4, centred") << QSize(2200, 2600);
        QTest::newRow("below the smallest: held at it") << QSize(300, 200);
    }
    void resizedContentFollows() {
        QFETCH(QSize, size);
        w->resize(size);
        // expandedTo takes the larger value for each side, just as the minimum size holds the
        // window: 300x200 becomes 529x617.
        const QSize held = size.expandedTo(QSize(529, 617));
        QTRY_COMPARE(w->size(), held);
        QCOMPARE(w->scale(), fitting(held));
        QCOMPARE(misplaced(w->scale()), QString());
    }
};

int main(int argc, char* argv[]) {
    // The factor is read as the program reads it, the screen as the offscreen platform takes it;
    // QTest gets the other arguments.
    std::vector<std::string> ours;
    QByteArray screen = "1024x768";
    // QTest expects the program's name first, so the list starts with it.
    QList<char*> rest{argv[0]};
    for (int k = 1; k < argc; ++k) {
        const QByteArray a(argv[k]);
        // This catches both spellings, but only the bare --scale takes the next argument as its
        // value. With nothing after it, the parser reports the error and the program ends with 2.
        if (a.startsWith("--scale")) {
            ours.push_back(argv[k]);
            if (a == "--scale" && k + 1 < argc) ours.push_back(argv[++k]);
        } else if (a == "--screen" && k + 1 < argc) {
            screen = argv[++k];
        } else {
            rest << argv[k];
        }
    }
    const Arguments arguments = parseArguments(ours);
    if (!arguments.error.empty()) return 2;
    const QList<QByteArray> sides = screen.split('x');
    if (sides.size() != 2) return 2;
    // The directory and its file are deleted when main returns, so they outlast the application
    // object that reads the settings.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly)) return 2;
    config.write(
        R"({"windowFrameMargins": true, "screens": [{"name": "projector", "x": 0, "y": 0, )"
        R"("width": )" +
        sides[0] + R"(, "height": )" + sides[1] +
        R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing writes out the buffered text before the platform plugin opens the file.
    config.close();
    // QApplication chooses and loads its platform in the constructor, so the variable must be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    ScaleTest test(arguments);
    // QTest gets only the remaining arguments, since it would reject --scale and --screen as
    // unknown options.
    return QTest::qExec(&test, rest.size(), rest.data());
}

#include "scale_test.moc"
