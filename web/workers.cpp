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

namespace {

using Outcome = field::BlockRunner::Outcome;

// The job's groups over the workers, its header filled but for the steps' own slots.
template <class Job>
Outcome runPieces(const Job& j, std::size_t groups, double* header, std::size_t stride,
                  field::FieldTally& tally) {
    header[job::kPoints] = static_cast<double>(j.points);
    header[job::kGroups] = static_cast<double>(groups);
    header[job::kCount] = j.count;
    header[job::kL2] = j.L2;
    header[job::kSxMin] = j.sxMin;
    header[job::kSxMax] = j.sxMax;
    header[job::kSyMin] = j.syMin;
    header[job::kSyMax] = j.syMax;
    double counts[2] = {};
    const int result = web_workers_run(header, j.px, j.py, j.sx, j.sy, j.intensity,
                                       static_cast<int>(stride), counts);
    if (result < 0) return Outcome::Unavailable;
    tally.recomputed = static_cast<std::int64_t>(counts[0]);
    tally.libm = static_cast<std::int64_t>(counts[1]);
    return result == 1 ? Outcome::Done : Outcome::NotFinite;
}

// What the workers' buffers hold (web/worker_kernel.cpp).
bool fits(int count) { return count >= 1 && count <= 1000 && web_workers_usable(); }

}  // namespace

Outcome Workers::run(const field::StepsJob& j, std::size_t groups, field::FieldTally& tally) {
    if (!fits(j.count)) return Outcome::Unavailable;
    double header[job::kSize] = {};
    header[job::kSteps] = j.steps;
    header[job::kDelta] = j.delta;
    for (int k = 0; k < field::kMaxBlockSteps; ++k) {
        header[job::kT + k] = j.T[k];
        header[job::kGuard + k] = j.guard[k];
    }
    return runPieces(j, groups, header, j.stride, tally);
}

Outcome Workers::runField(const field::FieldJob& j, std::size_t groups, field::FieldTally& tally) {
    if (!fits(j.count)) return Outcome::Unavailable;
    double header[job::kSize] = {};
    header[job::kSteps] = 0;
    header[job::kT] = j.T;
    return runPieces(j, groups, header, 4 * groups, tally);
}

}  // namespace diffraction::web
