// window_geometry FILE: opens the program's window at factor 1 (on any Qt platform, offscreen
// too) and writes where each control of its layout table stands into FILE, as JSON, for the
// page's tests to check the page against the window itself:
//   {"width": 529, "height": 617, "controls": [{"name": "Command1", "parent": "",
//    "rect": [34, 30, 89, 28], "visible": true, "page": true}, ...]}
// rect is the control's left, top, width and height in pixels relative to its parent ("": the
// client area); page says whether the page has the control too. Exit status 0 when written; 1
// when a control of the table is missing or the file cannot be written; 2 on a wrong call.
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/window_layout.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("использование: window_geometry ФАЙЛ\n", stderr);
        return 2;
    }
    diffraction::ui::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QJsonArray controls;
    for (const auto& place : diffraction::window_layout::kPlaces) {
        const auto* control = window.findChild<QWidget*>(QString::fromLatin1(place.name));
        if (!control) {
            std::fprintf(stderr, "window_geometry: в окне нет элемента %s\n", place.name);
            return 1;
        }
        const QRect r = control->geometry();
        const QWidget* parent = control->parentWidget();
        controls.append(QJsonObject{
            {"name", control->objectName()},
            {"parent", parent == &window ? QString() : parent->objectName()},
            {"rect", QJsonArray{r.x(), r.y(), r.width(), r.height()}},
            {"visible", control->isVisible()},
            {"page", place.inPage},
        });
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray json = QJsonDocument(QJsonObject{{"width", window.width()},
                                                      {"height", window.height()},
                                                      {"controls", controls}})
                                .toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        std::fprintf(stderr, "window_geometry: не удалось записать %s\n", argv[1]);
        return 1;
    }
    return 0;
}
