// The two planes' own controls: the source plane edited by a click or the keyboard, its menu of
// presets, the experiment copied, and each plane's picture saved.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>

#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/picture_widget.h"

namespace diffraction::ui {

namespace {

QAction* action(QWidget* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    return a;
}

void separator(QWidget* owner) {
    auto* a = new QAction(owner);
    a->setSeparator(true);
    owner->addAction(a);
}

}  // namespace

void MainWindow::setUpPlanes() {
    pic1_->setAccessibleName(QStringLiteral("Плоскость источников"));
    pic2_->setAccessibleName(QStringLiteral("Плоскость экрана"));
    pic2_->setFocusPolicy(Qt::StrongFocus);
    pic1_->makeEditable([this](int px, int py) { handle(Control::Pic1Click, pointValue(px, py)); },
                        [this](Point at) {
                            handle(Control::Pic1Toggle, pointValue(at.x, at.y));
                            announce(cursorWords(at, sourcesOf(core_.S)));
                        });
    // A screen reader hears where the cursor went and whether a source stands there.
    pic1_->cursorMoved = [this](Point at) { announce(cursorWords(at, sourcesOf(core_.S))); };

    // The menus: flat lists of actions, shown by a right click, the menu key or Shift+F10.
    pic1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    pic2_->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (std::size_t k = 0; k < presets().size(); ++k) {
        const std::string name = "Preset" + std::to_string(k);
        connect(action(pic1_, name.c_str(), QString::fromUtf8(presets()[k].name)),
                &QAction::triggered, this,
                [this, k] { handle(Control::Preset, static_cast<int>(k)); });
    }
    separator(pic1_);
    connect(action(pic1_, "CopyExperiment", QStringLiteral("Копировать опыт")), &QAction::triggered,
            this, [this] { copyExperiment(); });
    connect(action(pic1_, "SaveSources", QStringLiteral("Сохранить картинку…")),
            &QAction::triggered, this, [this] { savePicture(Plane::Sources); });
    QAction* saveScreen = action(pic2_, "SaveScreen", QStringLiteral("Сохранить картинку…"));
    saveScreen->setShortcut(QKeySequence::Save);
    saveScreen->setShortcutContext(Qt::WindowShortcut);
    addAction(saveScreen);
    connect(saveScreen, &QAction::triggered, this, [this] { savePicture(Plane::Screen); });

    if (QWidget* help = findChild<QWidget*>(QStringLiteral("Help"))) setTabOrder(help, pic1_);
    setTabOrder(pic1_, pic2_);

    chooseSavePath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить картинку"), suggested,
                                            QStringLiteral("Картинки PNG (*.png)"));
    };
}

void MainWindow::openExperiment(const std::string& text) { handle(Control::Experiment, 0, text); }

void MainWindow::copyExperiment() {
    if (const std::optional<std::string> text = events_.experiment())
        QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
}

void MainWindow::savePicture(Plane plane) {
    const std::optional<PictureFile> file = events_.picture(plane);
    if (!file) return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    const QString path = chooseSavePath(QDir(folder).filePath(QString::fromStdString(file->name)));
    if (path.isEmpty()) return;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(file->png.data()),
                  static_cast<qint64>(file->png.size())) != static_cast<qint64>(file->png.size()) ||
        !out.flush())
        reportError(this, "картинку не удалось сохранить в «" + path.toStdString() +
                              "»: " + out.errorString().toStdString());
}

}  // namespace diffraction::ui
