#include "web/workers.h"

#include <emscripten.h>

#include "web/worker_job.h"

// clang-format off
EM_JS(int, web_workers_usable, (), {
    return Module.workers.usable() ? 1 : 0;
});
EM_ASYNC_JS(int, web_workers_run, (const double* header, const double* px, const double* py,
                                   const double* sx, const double* sy, float* intensity,
                                   int stride, double* tally), {
    return await Module.workers.run(header, px, py, sx, sy, intensity, stride, tally);
});
// clang-format on

namespace diffraction::web {

field::BlockRunner::Outcome Workers::run(const field::StepsJob& j, std::size_t groups,
                                         field::FieldTally& tally) {
    // What the workers' buffers hold (web/worker_kernel.cpp).
    if (j.count < 1 || j.count > 1000 || !web_workers_usable()) return Outcome::Unavailable;
    double header[job::kSize] = {};
    header[job::kPoints] = static_cast<double>(j.points);
    header[job::kGroups] = static_cast<double>(groups);
    header[job::kCount] = j.count;
    header[job::kSteps] = j.steps;
    header[job::kL2] = j.L2;
    header[job::kSxMin] = j.sxMin;
    header[job::kSxMax] = j.sxMax;
    header[job::kSyMin] = j.syMin;
    header[job::kSyMax] = j.syMax;
    header[job::kDelta] = j.delta;
    for (int k = 0; k < field::kMaxBlockSteps; ++k) {
        header[job::kT + k] = j.T[k];
        header[job::kGuard + k] = j.guard[k];
    }
    double counts[2] = {};
    const int result = web_workers_run(header, j.px, j.py, j.sx, j.sy, j.intensity,
                                       static_cast<int>(j.stride), counts);
    if (result < 0) return Outcome::Unavailable;
    tally.recomputed = static_cast<std::int64_t>(counts[0]);
    tally.libm = static_cast<std::int64_t>(counts[1]);
    return result == 1 ? Outcome::Done : Outcome::NotFinite;
}

}  // namespace diffraction::web
