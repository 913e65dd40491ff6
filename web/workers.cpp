#include "web/workers.h"

#include <emscripten.h>

#include "web/browser.h"

// clang-format off
EM_JS(int, web_workers_usable, (), {
    return Module.workers.usable() ? 1 : 0;
});
EM_JS(void, web_workers_begin, (const double* header, const double* px, const double* py,
                                const double* sx, const double* sy, float* intensity,
                                int stride), {
    Module.workers.begin(header, px, py, sx, sy, intensity, stride);
});
EM_ASYNC_JS(int, web_workers_end, (), {
    return await Module.workers.end();
});
EM_JS(void, web_workers_drop, (), {
    Module.workers.drop();
});
// clang-format on

namespace diffraction::web {

namespace piece = field::piece;

bool Workers::start(const field::StepsJob& j, std::size_t groups, piece::Chain chain) {
    if (j.count < 1 || j.count > piece::kMaxSources || !web_workers_usable()) return false;
    piece::pack(j, groups, header_, chain);
    web_workers_begin(header_, j.px, j.py, j.sx, j.sy, j.intensity, static_cast<int>(j.stride));
    return true;
}

field::BlockRunner::Outcome Workers::finish(field::FieldTally& tally) {
    const int result = web_workers_end();
    browserHadTurns();
    if (result != piece::kDone && result != piece::kNotFinite) return Outcome::Unavailable;
    tally = piece::unpackTally(header_);
    return result == piece::kDone ? Outcome::Done : Outcome::NotFinite;
}

void Workers::abandon() { web_workers_drop(); }

}  // namespace diffraction::web
