// The program inside each of the page's workers: the portable white-light kernel, the same
// object code the page's own thread runs, on one piece of a block at a time. The worker's
// script writes the piece into these buffers, calls worker_run and reads the intensities back.
// The rotation each piece leaves stays here, so that the same groups' piece of the next block
// goes on from it (kernels/piece_carries.h).
#include <cstddef>

#include "kernels/kernels.h"
#include "kernels/piece_carries.h"
#include "kernels/steps_job_header.h"
#include "kernels/white_light_blocks.h"

namespace {

using namespace diffraction;
namespace piece = diffraction::field::piece;

double header[piece::kSize];
double px[piece::kMaxPoints], py[piece::kMaxPoints], sx[piece::kMaxSources], sy[piece::kMaxSources];
float intensity[field::kMaxBlockSteps * piece::kMaxPoints];
piece::Carries carries;

}  // namespace

extern "C" {

double* worker_header() { return header; }
double* worker_px() { return px; }
double* worker_py() { return py; }
double* worker_sx() { return sx; }
double* worker_sy() { return sy; }
float* worker_intensity() { return intensity; }

// A piece::Result for the piece whose groups begin at the block's group `first`. Step k's
// intensity of point p at intensity[k * 4 * groups + p].
int worker_run(double first) {
    field::StepsJob j;
    piece::Chain chain;
    const std::size_t groups = piece::unpack(header, j, &chain);
    if (!(first >= 0 && first + static_cast<double>(groups) <= piece::kMaxPoints / 4))
        return piece::kDoesNotFit;
    if (groups == 0) return piece::kDoesNotFit;
    j.px = px;
    j.py = py;
    j.sx = sx;
    j.sy = sy;
    j.intensity = intensity;
    j.stride = 4 * groups;
    field::FieldTally tally;
    // The portable kernels, the only ones built for WebAssembly, by name: this module has no
    // environment to read DIFFRACTION_KERNELS from.
    const bool ok = carries.compute(*field::findKernels("portable"), j,
                                    static_cast<std::size_t>(first), groups, chain, tally);
    piece::packTally(tally, header);
    return ok ? piece::kDone : piece::kNotFinite;
}

}  // extern "C"
