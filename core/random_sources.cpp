#include <algorithm>
#include <utility>

#include "core/diffraction.h"
#include "core/source_plane.h"
#include "state/checked.h"

namespace diffraction {

SourceList Diffraction::randomSources() {
    SourceList list;
    for (int k = 0; k < 30; ++k) {
        const float r1 = uniform();
        const float r2 = uniform();
        const Point p{2 * toInt16(static_cast<double>(r2) * 80 + 10),
                      2 * toInt16(static_cast<double>(r1) * 80 + 10)};
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    }
    return ordered(std::move(list));
}

}  // namespace diffraction
