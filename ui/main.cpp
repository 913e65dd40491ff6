#include <cstdio>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "kernels/kernels.h"
#include "state/error.h"
#include "ui/arguments.h"
#include "ui/main_window.h"
#include "ui/russian.h"

int main(int argc, char* argv[]) {
    const diffraction::ui::Arguments arguments =
        diffraction::ui::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "дифракция: %s\nСправка: diffraction --help\n",
                     arguments.error.c_str());
        return 2;
    }
    if (arguments.help || arguments.version) {
        std::fputs((arguments.help ? diffraction::ui::usage() : diffraction::ui::version()).c_str(),
                   stdout);
        return 0;
    }
    try {
        diffraction::field::defaultKernels();  // chosen once, before anything computes
    } catch (const diffraction::Error& e) {
        std::fprintf(stderr, "дифракция: %s\n", e.what());
        return 2;
    }
    QApplication app(argc, argv);
    diffraction::ui::installQtRussian(app);
    app.setWindowIcon(QIcon(":/org.example.diffraction.svg"));
    diffraction::ui::MainWindow window;
    if (arguments.fit)
        window.setFittingScale();
    else
        window.setScale(arguments.scale);
    if (!window.loadTable()) return 1;
    window.show();
    if (!arguments.experiment.empty())
        QTimer::singleShot(0, &window, [&] { window.openExperiment(arguments.experiment); });
    return app.exec();
}
