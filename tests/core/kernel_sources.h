// Thirty sources spread over 20..180 (repeating after 81 x 81) at the height 250, as the field's
// and the white-light blocks' jobs read them, for tests that call the blocks directly.
#pragma once

#include <vector>

namespace diffraction {

struct KernelSources {
    std::vector<double> sx, sy;

    KernelSources() {
        for (int n = 0; n < 30; ++n) {
            sx.push_back(20 + 2 * (n * 37 % 81));
            sy.push_back(20 + 2 * (n * 11 % 81));
        }
    }
    // Sets the sources, their extent and the height of a FieldJob or a StepsJob.
    template <class Job>
    void into(Job& job) const {
        job.sx = sx.data();
        job.sy = sy.data();
        job.count = static_cast<int>(sx.size());
        job.sxMin = 20, job.sxMax = 180, job.syMin = 20, job.syMax = 180;
        job.L2 = 250.0 * 250;
    }
};

}  // namespace diffraction
