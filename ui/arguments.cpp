#include "ui/arguments.h"

#include <string_view>

#include <QByteArray>

namespace diffraction::ui {

namespace {

constexpr std::string_view kScale = "--scale", kScaleIs = "--scale=";

// The factor as it may be written: one digit, 1 to 4; nothing else (no "2.0", no "+2").
int scaleOf(const std::string& text) {
    return text.size() == 1 && text[0] >= '1' && text[0] <= '4' ? text[0] - '0' : 0;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments) {
    Arguments result;
    bool scaleGiven = false;
    const auto fail = [&result](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (argument == "--help" || argument == "-h") {
            result.help = true;
            continue;
        }
        std::string value;
        if (argument == kScale) {
            if (k + 1 == arguments.size()) {
                fail("после --scale нужен множитель окна: 1, 2, 3 или 4");
                continue;
            }
            value = arguments[++k];
        } else if (argument.starts_with(kScaleIs)) {
            value = argument.substr(kScaleIs.size());
        } else {
            fail("неизвестный параметр «" + argument + "»");
            continue;
        }
        if (scaleGiven) fail("--scale указан дважды");
        scaleGiven = true;
        result.scale = scaleOf(value);
        if (result.scale == 0) {
            fail("множитель окна после --scale — 1, 2, 3 или 4, а не «" + value + "»");
            result.scale = 1;
        }
    }
    return result;
}

std::string usage() {
    return "Использование: diffraction [--scale N]\n"
           "Окно «дифракция»: интерференция когерентных точечных источников.\n"
           "\n"
           "  --scale N  увеличить всё окно в N раз (N — 1, 2, 3 или 4): каждая точка картины\n"
           "             становится квадратом N × N точек экрана, надписи крупнее — для\n"
           "             проектора в классе; окно при N = 2 — 1058 × 1234 точек\n"
           "  --help     показать эту справку и выйти\n";
}

void applyScale(int scale) {
    if (scale != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
}

}  // namespace diffraction::ui
