// Points and thirty sources spread over 20..180 (repeating after 81 x 81) at the height 250, as
// the field's and the white-light blocks' jobs read them, for tests and benchmarks that call the
// blocks directly.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace diffraction {

struct KernelScene {
    static constexpr std::size_t kGridPoints = 201 * 201;
    std::vector<double> px, py, sx, sy;
    std::size_t points;

    // `count` points, point p at at(p), padded to whole groups of four with the last one.
    template <class At>
    KernelScene(std::size_t count, At at) : points(count) {
        for (std::size_t p = 0; p < (count + 3) / 4 * 4; ++p) {
            const std::pair<double, double> xy = at(p < count ? p : count - 1);
            px.push_back(xy.first);
            py.push_back(xy.second);
        }
        for (int n = 0; n < 30; ++n) {
            sx.push_back(20 + 2 * (n * 37 % 81));
            sy.push_back(20 + 2 * (n * 11 % 81));
        }
    }
    // The grid at step 1, in the plain loops' order (X outer, Y inner).
    KernelScene()
        : KernelScene(kGridPoints, [](std::size_t p) {
              return std::pair<double, double>(static_cast<double>(p / 201),
                                               static_cast<double>(p % 201));
          }) {}

    // Sets the points, the sources, their extent and the height of a FieldJob or a StepsJob.
    template <class Job>
    void into(Job& job) const {
        job.px = px.data();
        job.py = py.data();
        job.points = points;
        job.sx = sx.data();
        job.sy = sy.data();
        job.count = static_cast<int>(sx.size());
        job.sxMin = 20, job.sxMax = 180, job.syMin = 20, job.syMax = 180;
        job.L2 = 250.0 * 250;
    }
};

}  // namespace diffraction
