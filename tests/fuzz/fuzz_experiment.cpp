// Feeds arbitrary text to the experiment reader, the text a page's address or a command line
// brings. A text it reads must hold only what the program can take (at most 60 sources, each on
// the grid, in IST's order and none twice; the settings within their ranges; a frequency the
// field reads as a finite wave number), and its written form must read back as the same
// experiment, which writes the same text again. Any other outcome (another exception, a crash, a
// sanitizer report, a disagreement) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/experiment.h"
#include "core/field_settings.h"

namespace {

using diffraction::Experiment;

[[noreturn]] void finding(const char* what, const std::string& text) {
    std::fprintf(stderr, "fuzz_experiment: %s: «%s»\n", what, text.c_str());
    std::abort();
}

bool same(const Experiment& a, const Experiment& b) {
    return a.frequency == b.frequency && a.height == b.height && a.step == b.step &&
           a.brightness == b.brightness && a.white == b.white && a.sources == b.sources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Experiment e;
    try {
        e = diffraction::parseExperiment(text);
    } catch (const diffraction::Error&) {
        return 0;
    }
    if (e.sources.size() > 60) finding("more than 60 sources", text);
    for (std::size_t k = 0; k < e.sources.size(); ++k) {
        if (!diffraction::onGrid(e.sources[k])) finding("a source off the grid", text);
        if (k > 0 &&
            !(e.sources[k - 1].x < e.sources[k].x ||
              (e.sources[k - 1].x == e.sources[k].x && e.sources[k - 1].y < e.sources[k].y)))
            finding("sources out of order or twice", text);
    }
    if (e.height < 100 || e.height > 300 || e.step < 1 || e.step > 10 || e.brightness < 0 ||
        e.brightness > 100 || (e.white != 0 && e.white != 1))
        finding("a setting out of its range", text);
    try {
        diffraction::waveNumber(e.frequency);
    } catch (const diffraction::Error&) {
        finding("a frequency the field cannot read", text);
    }
    const std::string written = diffraction::formatExperiment(e);
    Experiment back;
    try {
        back = diffraction::parseExperiment(written);
    } catch (const diffraction::Error&) {
        finding("its written form does not read", text);
    }
    if (!same(e, back) || diffraction::formatExperiment(back) != written)
        finding("its written form reads otherwise", text);
    return 0;
}
