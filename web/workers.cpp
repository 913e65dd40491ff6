#include "web/workers.h"

#include <emscripten.h>

#include "kernels/steps_job_header.h"
#include "web/browser.h"

// clang-format off
EM_JS(int, web_workers_usable, (), {
    return Module.workers.usable() ? 1 : 0;
});
EM_ASYNC_JS(int, web_workers_run, (const double* header, const double* px, const double* py,
                                   const double* sx, const double* sy, float* intensity,
                                   int stride), {
    return await Module.workers.run(header, px, py, sx, sy, intensity, stride);
});
// clang-format on

namespace diffraction::web {

namespace piece = field::piece;

field::BlockRunner::Outcome Workers::run(const field::StepsJob& j, std::size_t groups,
                                         field::FieldTally& tally) {
    if (j.count < 1 || j.count > piece::kMaxSources || !web_workers_usable())
        return Outcome::Unavailable;
    // The pool answers in the header's tally slots.
    double header[piece::kSize];
    piece::pack(j, groups, header);
    const int result =
        web_workers_run(header, j.px, j.py, j.sx, j.sy, j.intensity, static_cast<int>(j.stride));
    browserHadTurns();
    if (result != piece::kDone && result != piece::kNotFinite) return Outcome::Unavailable;
    tally = piece::unpackTally(header);
    return result == piece::kDone ? Outcome::Done : Outcome::NotFinite;
}

}  // namespace diffraction::web
