// An experiment as one text: the sources and the settings, the same in the page's address, the
// window's clipboard and a menu entry's command line. Only ASCII letters, digits and ".,=_-",
// so that it needs no quoting in a .desktop Exec line or an address:
//   v1_f=100_h=250_st=1_b=50_w=0_s=90.100,110.100
// v1 the version; f the frequency field's number; h the height, 100..300; st the drawing step,
// 1..10; b the brightness, 0..100; w white light, 0 or 1; s the sources, x.y each, separated by
// commas (none: "s="). A setting left out takes its design value; s left out, no source.
#pragma once

#include <string>
#include <string_view>

#include "core/controls.h"
#include "core/source_plane.h"
#include "state/state.h"

namespace diffraction {

struct Experiment {
    std::string frequency = "100";  // as the field shows it
    int height = 250;               // 300 - SliderL
    int step = 1;
    int brightness = 50;
    int white = 0;
    SourceList sources;  // in IST's order
};

// The experiment that the controls and the sources stand for now. Raises Error where a run would:
// when the frequency field's number is beyond the range of double.
Experiment experimentOf(const State& S, const Controls& C);

std::string formatExperiment(const Experiment& e);

// Reads a text formatExperiment wrote, or one written by hand in the same form. Raises Error, with
// a message in Russian that says what is wrong and where, for any other text: a character outside
// the set, another version, a setting named twice or unknown, a value outside its range or not
// finite, a source off the grid or twice, more than 60 sources.
Experiment parseExperiment(std::string_view text);

}  // namespace diffraction
