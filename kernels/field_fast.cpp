// What the field kernels of every implementation share: one point with the C library's
// functions, as the plain loops compute it.
#include <cmath>

#include "kernels/field_fast.h"

namespace diffraction::field {

// The operations of the plain loops in their order and precision, written as they are so that
// the compiler makes the same library calls (GCC joins the sine and cosine of one phase into
// one sincos call, there as here). The sine and cosine of a finite phase are finite and the
// sums stay below 1001 in size, so the plain loops' checks on them never fail; only the phase
// is checked.
PointResult fieldPoint(const FieldJob& job, std::size_t p) {
    PointResult r;
    const double px = job.px[p];
    const double py = job.py[p];
    for (int n = 0; n < job.count; ++n) {
        const double ddy = job.sy[n] - py;
        const double dy2 = ddy * ddy;
        const double ddx = job.sx[n] - px;
        const double dx2 = ddx * ddx;
        r.R2 = std::sqrt(dx2 + dy2 + job.L2);
        const double phase = r.R2 * job.T;
        if (!std::isfinite(phase)) {
            r.finite = false;
            return r;
        }
        r.totSin = static_cast<float>(r.totSin + std::sin(phase));
        r.totCos = static_cast<float>(r.totCos + std::cos(job.T * r.R2));
    }
    r.intensity = static_cast<float>(static_cast<double>(r.totSin) * r.totSin +
                                     static_cast<double>(r.totCos) * r.totCos);
    return r;
}

bool fieldPointsWithLibrary(const FieldJob& job, std::size_t first, std::size_t end,
                            FieldTally& tally) {
    for (std::size_t p = first; p < end; ++p) {
        const PointResult r = fieldPoint(job, p);
        if (!r.finite) return false;
        job.intensity[p] = r.intensity;
    }
    tally.libm += static_cast<std::int64_t>(end - first);
    return true;
}

}  // namespace diffraction::field
