// The program inside each of the page's workers: the portable white-light kernel, the same
// object code the page's own thread runs, on one piece of a block at a time. The worker's
// script writes the piece into these buffers, calls worker_run and reads the intensities back.
#include <cstddef>

#include "kernels/kernels.h"
#include "kernels/white_light_blocks.h"
#include "web/worker_job.h"

namespace {

using namespace diffraction;
namespace job = diffraction::web::job;

constexpr std::size_t kMaxPoints = 4 * ((201 * 201 + 3) / 4);
constexpr int kMaxSources = 1000;
static_assert(job::kGuard - job::kT == field::kMaxBlockSteps);

double header[job::kSize];
double px[kMaxPoints], py[kMaxPoints], sx[kMaxSources], sy[kMaxSources];
float intensity[field::kMaxBlockSteps * kMaxPoints];

}  // namespace

extern "C" {

double* worker_header() { return header; }
double* worker_px() { return px; }
double* worker_py() { return py; }
double* worker_sx() { return sx; }
double* worker_sy() { return sy; }
float* worker_intensity() { return intensity; }

// 1 when every phase was finite, 0 when not (the piece's intensities then mean nothing), -1 when
// the piece does not fit the buffers. Step k's intensity of point p at intensity[k * 4 * groups
// + p].
int worker_run() {
    const double groups = header[job::kGroups], count = header[job::kCount];
    const double steps = header[job::kSteps], points = header[job::kPoints];
    if (!(groups >= 1 && 4 * groups <= kMaxPoints && count >= 1 && count <= kMaxSources &&
          steps >= 1 && steps <= field::kMaxBlockSteps && points >= 1 && points <= 4 * groups))
        return -1;
    field::StepsJob j;
    j.px = px;
    j.py = py;
    j.points = static_cast<std::size_t>(points);
    j.sx = sx;
    j.sy = sy;
    j.count = static_cast<int>(count);
    j.sxMin = header[job::kSxMin], j.sxMax = header[job::kSxMax];
    j.syMin = header[job::kSyMin], j.syMax = header[job::kSyMax];
    j.L2 = header[job::kL2];
    j.steps = static_cast<int>(steps);
    j.delta = header[job::kDelta];
    for (int k = 0; k < field::kMaxBlockSteps; ++k) {
        j.T[k] = header[job::kT + k];
        j.guard[k] = header[job::kGuard + k];
    }
    const std::size_t g = static_cast<std::size_t>(groups);
    j.intensity = intensity;
    j.stride = 4 * g;
    field::FieldTally tally;
    // The portable kernels, the only ones built for WebAssembly, by name: this module has no
    // environment to read DIFFRACTION_KERNELS from.
    const bool ok = field::findKernels("portable")->stepsBlock(j, 0, g, tally, nullptr);
    header[job::kRecomputed] = static_cast<double>(tally.recomputed);
    header[job::kLibm] = static_cast<double>(tally.libm);
    return ok ? 1 : 0;
}

}  // extern "C"
