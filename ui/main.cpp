#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "kernels/kernels.h"
#include "state/error.h"
#include "ui/arguments.h"
#include "ui/main_window.h"
#include "ui/russian.h"

namespace {

// Whether Qt would look for a screen that the environment does not name: the X11 or Wayland
// platform it picks by default with neither display set. Qt would then end the program with a
// message in English.
bool noDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowing = !platform || !*platform ||
                           std::string_view(platform).starts_with("xcb") ||
                           std::string_view(platform).starts_with("wayland");
    return windowing && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

}  // namespace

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
    if (noDisplay()) {
        std::fputs(
            "дифракция: нет экрана для окна: не задана переменная DISPLAY (X11) или "
            "WAYLAND_DISPLAY; запустите программу в графическом сеансе\n",
            stderr);
        return 1;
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
