#include <QApplication>
#include <QIcon>

#include "ui/main_window.h"
#include "ui/russian.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    diffraction::ui::installQtRussian(app);
    app.setWindowIcon(QIcon(":/org.example.diffraction.svg"));
    diffraction::ui::MainWindow window;
    if (!window.loadTable()) return 1;
    window.show();
    return app.exec();
}
