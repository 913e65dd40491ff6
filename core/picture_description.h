// What the window and the page tell a screen reader about the two pictures and about a run's
// end: the texts made here once, so that both front ends say the same.
#pragma once

#include <string>

#include "state/state.h"

namespace diffraction {

// The settings of the picture that the screen plane shows, taken when a painter has painted it.
struct ScreenPicture {
    enum class Kind { Empty, Monochrome, WhiteLight };
    Kind kind = Kind::Empty;
    double terahertz = 0;  // the monochrome picture's frequency
    int height = 0;
    int step = 0;
    bool stopped = false;  // «Стоп» ended the painting: the plane shows its frame alone
};

// What the painter that has just painted with the state left on the screen plane.
ScreenPicture paintedPicture(const State& S, ScreenPicture::Kind kind);

// «плоскость источников: 30 источников»; before «Установка» «плоскость источников: пусто».
std::string describeSourcePlane(const State& S);
// «плоскость экрана: 500 ТГц, высота 250, шаг 1»,
// «плоскость экрана: белый свет, 450–740 ТГц, высота 250, шаг 1», «плоскость экрана: пусто».
std::string describeScreenPlane(const ScreenPicture& picture);
// The source plane's keys, for a screen reader: the plane takes them itself.
std::string sourcePlaneKeys();
// What a screen reader hears when a run has ended, and when one has failed.
std::string runEnded(const ScreenPicture& picture);
std::string runFailed(const std::string& message);

}  // namespace diffraction
