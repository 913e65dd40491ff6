// The colour sums of a block's steps on every implementation: COL, plane 2 and the finite flag as
// the point-by-point loops leave them, on the whole grid and at its edges, where the vector
// kernels' tiles end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "kernels/white_light_blocks.h"
#include "state/grid.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

constexpr std::size_t kPlane = kGridRow * kGridRow;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A block's intensities and the planes they go into, filled from one seed.
struct Planes {
    std::vector<float> intensity, colour[3], plane2;
    double weight[field::kMaxBlockSteps];
    float rad[field::kMaxBlockSteps][3];

    Planes(int side, int steps) : intensity(static_cast<std::size_t>(side) * side * steps) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (float& v : intensity)
            v = std::ldexp(unit(random), -4 + static_cast<int>(random() % 12));
        for (auto& c : colour) {
            c.resize(kPlane);
            for (float& v : c) v = 1000 * unit(random);
        }
        plane2.assign(kPlane, -1);
        for (int k = 0; k < steps; ++k) {
            weight[k] = 0.1 + unit(random);
            for (float& r : rad[k]) r = std::round(32767 * unit(random));
        }
    }

    field::ColourSteps job(int side, int step, int k0, int k1) {
        field::ColourSteps j;
        j.intensity = intensity.data();
        j.stride = static_cast<std::size_t>(side) * side;
        j.side = side;
        j.step = step;
        j.k0 = k0;
        j.k1 = k1;
        j.weight = weight;
        j.rad = rad;
        for (int c = 0; c < 3; ++c) j.colour[c] = colour[c].data();
        j.plane2 = plane2.data();
        return j;
    }
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct ColourKernels : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
};

TEST_P(ColourKernels, AsThePlainLoops) {
    const field::Kernels& kernels = *field::findKernels(GetParam());
    // Where one colour sum is made not finite before the steps: none, inside the tiles, in the
    // last column and the last row, which the tiles leave over at step 1.
    const struct Case {
        const char* name;
        int step, k0, k1, iy0, iy1;
        int badX = -1, badY = -1;  // grid indices
        float bad = 0;
    } cases[] = {
        {"whole grid, three steps", 1, 0, 3, 0, 201},
        {"steps 2 to 5, rows of a piece", 1, 2, 5, 8, 16},
        {"the last piece's one row", 1, 0, 2, 200, 201},
        {"rows not a multiple of four", 1, 1, 2, 3, 10},
        {"infinite inside a tile", 1, 0, 3, 0, 201, 5, 6, kInfinity},
        {"NaN in the last column", 1, 0, 3, 0, 201, 200, 9, std::nanf("")},
        {"infinite in the last row", 1, 0, 3, 0, 201, 17, 200, -kInfinity},
        {"step 3", 3, 0, 4, 0, 67},
        {"step 3, infinite", 3, 0, 4, 0, 67, 30, 31, kInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int side = gridSide(c.step);
        Planes plain(side, c.k1), fast(side, c.k1);
        if (c.badX >= 0) {
            const std::size_t at = static_cast<std::size_t>(c.badX + kGridRow * c.badY) * c.step;
            plain.colour[1][at] = fast.colour[1][at] = c.bad;
        }
        const field::ColourSteps p = plain.job(side, c.step, c.k0, c.k1);
        for (int k = c.k0; k < c.k1; ++k) field::colourStepPlain(p, k, 0, side, c.iy0, c.iy1);
        const bool finite = field::planeTwoPlain(p, 0, side, c.iy0, c.iy1);
        EXPECT_EQ(kernels.colourSteps(fast.job(side, c.step, c.k0, c.k1), c.iy0, c.iy1), finite);
        EXPECT_EQ(finite, c.badX < 0);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameBits(fast.colour[i], plain.colour[i])) << i;
        EXPECT_TRUE(sameBits(fast.plane2, plain.plane2));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ColourKernels, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
