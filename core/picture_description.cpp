#include "core/picture_description.h"

#include <cmath>
#include <cstdio>

namespace diffraction {

namespace {

// «1 источник», «2 источника», «5 источников», «21 источник», «11 источников».
std::string sources(int count) {
    const int last = count % 10, lastTwo = count % 100;
    const char* word = "источников";
    if (last == 1 && lastTwo != 11)
        word = "источник";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "источника";
    return std::to_string(count) + " " + word;
}

// Five significant digits, with a decimal comma: «500», «497,5», «501,65».
std::string terahertz(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", value);
    std::string shown(text);
    for (char& c : shown)
        if (c == '.') c = ',';
    return shown;
}

}  // namespace

ScreenPicture paintedPicture(const State& S, ScreenPicture::Kind kind) {
    ScreenPicture picture;
    picture.kind = kind;
    // The wave number is the field's number times 0.01, and the field's number times 5 the
    // frequency in THz.
    picture.terahertz = S.T * 500;
    picture.height = static_cast<int>(std::lround(S.L));
    picture.step = S.HS;
    // The painters look at the flag after every column, and nothing sets it while they paint.
    picture.stopped = S.STP == 1;
    return picture;
}

std::string describeSourcePlane(const State& S) {
    if (S.XC == 0) return "плоскость источников: пусто";
    if (S.KIST == 0) return "плоскость источников: нет источников";
    return "плоскость источников: " + sources(S.KIST);
}

std::string describeScreenPlane(const ScreenPicture& picture) {
    std::string text = "плоскость экрана: ";
    if (picture.kind == ScreenPicture::Kind::Empty) return text + "пусто";
    if (picture.stopped) return text + "пусто, рисование остановлено";
    if (picture.kind == ScreenPicture::Kind::WhiteLight)
        text += "белый свет, 450–740 ТГц";
    else
        text += terahertz(picture.terahertz) + " ТГц";
    return text + ", высота " + std::to_string(picture.height) + ", шаг " +
           std::to_string(picture.step);
}

std::string sourcePlaneKeys() {
    return "Щелчок ставит или убирает источник; стрелки двигают курсор, пробел ставит или "
           "убирает источник под ним; клавиша меню — заготовки опытов.";
}

std::string runEnded(const ScreenPicture& picture) {
    return "Расчёт окончен, " + describeScreenPlane(picture) + ".";
}

std::string runFailed(const std::string& message) { return "Ошибка: " + message; }

}  // namespace diffraction
