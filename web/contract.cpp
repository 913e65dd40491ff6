// Writes the page's contract with the program as a script, at build time: the controls' codes
// (their places in diffraction::Control) by their names, the slots of a white-light piece and
// the workers' answers (kernels/steps_job_header.h). The page's scripts and the workers' script
// read `contract` rather than numbers of their own.
#include <cstdio>

#include "core/control_events.h"
#include "kernels/steps_job_header.h"
#include "web/browser.h"

namespace piece = diffraction::field::piece;

int main() {
    std::printf(
        "// Made at build time by web/contract.cpp: edit core/control_events.h, web/browser.h\n"
        "// or kernels/steps_job_header.h.\n"
        "const contract = {\n  controls: {");
    for (const auto& c : diffraction::kControlNames)
        std::printf("%s: %d, ", c.name, static_cast<int>(c.control));
    std::printf("Pic1Key: %d, CopyExperiment: %d, SavePicture: %d, ", diffraction::web::kPic1Key,
                diffraction::web::kCopyExperiment, diffraction::web::kSavePicture);
    std::printf("},\n  none: %d,\n  slots: {", diffraction::web::kNoInput);
#define DIFFRACTION_PIECE_SLOT(name, width) std::printf("%s: %d, ", #name, piece::k##name);
    DIFFRACTION_PIECE_SLOTS(DIFFRACTION_PIECE_SLOT)
#undef DIFFRACTION_PIECE_SLOT
    std::printf("size: %d},\n", piece::kSize);
    std::printf("  results: {unavailable: %d, doesNotFit: %d, notFinite: %d, done: %d},\n",
                piece::kUnavailable, piece::kDoesNotFit, piece::kNotFinite, piece::kDone);
    std::printf("  maxSteps: %d,\n};\n", diffraction::field::kMaxBlockSteps);
    return 0;
}
